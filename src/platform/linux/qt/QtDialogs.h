#pragma once

#include "platform/Dialogs.h"

namespace pinkeys {

// Dialogs as Qt message boxes, application-modal, parented to the active window. The application title
// is QCoreApplication::applicationName(). GUI thread only.
class QtDialogs : public Dialogs {
public:
    void message(const QString& text, const QString& caption = {}) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    void showError(const QString& text) override;
    QString openFileName() override;
    QString saveFileName() override;
};

} // namespace pinkeys
