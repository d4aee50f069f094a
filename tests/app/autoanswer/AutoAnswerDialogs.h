#pragma once

#include "platform/Dialogs.h"

namespace pinkeys {

// Dialogs that never wait for a user: each box is written to stderr as one line ("message: TEXT",
// "question: TEXT", "error: TEXT") and questions are answered No. For runs of the program from tests on
// a display nobody sees; only the test build of the program (pinkeys-autoanswer) has them.
class AutoAnswerDialogs : public Dialogs {
public:
    void message(const QString& text, const QString& caption = {}) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    void showError(const QString& text) override;
    // Written as "open file" or "save file"; answered as a cancelled dialog.
    QString openFileName() override;
    QString saveFileName() override;
};

} // namespace pinkeys
