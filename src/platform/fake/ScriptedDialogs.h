#pragma once

#include "platform/Dialogs.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace pinkeys {

// Dialogs for tests: never blocks, records every box shown, answers Yes/No questions from a queue.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, YesNo, Error, OpenFile, SaveFile };
    struct Box {
        Kind kind;
        QString text;
        QString caption;
    };

    void message(const QString& text, const QString& caption = {}) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    void showError(const QString& text) override;
    QString openFileName() override;
    QString saveFileName() override;

    // Answers for the next askYesNo calls, oldest first; with the queue empty the answer is defaultAnswer.
    void queueAnswer(bool yes) { answers_.push_back(yes); }
    bool defaultAnswer = false;
    // The files the next open or save dialogs choose, oldest first; an empty name, or an empty queue,
    // cancels the dialog.
    void queueFileName(const QString& path) { fileNames_.push_back(path); }
    // Called with each box while it is "open", after it is recorded: a test can act as the user would
    // while a modal box is shown (events keep being handled).
    std::function<void(const Box&)> onShow;

    const std::vector<Box>& boxes() const { return boxes_; }
    // The texts of the boxes of one kind, in order.
    std::vector<QString> texts(Kind kind) const;
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }
    void clear() { boxes_.clear(); }

private:
    void record(Kind kind, const QString& text, const QString& caption);
    QString nextFileName(Kind kind);

    std::vector<Box> boxes_;
    std::deque<bool> answers_;
    std::deque<QString> fileNames_;
};

} // namespace pinkeys
