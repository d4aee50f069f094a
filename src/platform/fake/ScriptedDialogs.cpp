/*
 * Logs each dialog as a box, runs onShow for it, and returns at once with a scripted result.
 */
#include "platform/fake/ScriptedDialogs.h"

namespace pinkeys {

void ScriptedDialogs::message(const QString& text, const QString& caption) {
    record(Kind::Message, text, caption);
}

bool ScriptedDialogs::askYesNo(const QString& text, const QString& caption) {
    // Recorded before the queue is read, so onShow can still queue the answer to this very
    // question.
    record(Kind::YesNo, text, caption);
    if (answers_.empty())
        return defaultAnswer;
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

void ScriptedDialogs::showError(const QString& text) {
    record(Kind::Error, text, {});
}

QString ScriptedDialogs::openFileName() {
    return nextFileName(Kind::OpenFile);
}

QString ScriptedDialogs::saveFileName() {
    return nextFileName(Kind::SaveFile);
}

// Takes the name before the box is recorded, so a name queued from onShow serves the next dialog,
// not this one.
QString ScriptedDialogs::nextFileName(Kind kind) {
    QString path;
    if (!fileNames_.empty()) {
        path = fileNames_.front();
        fileNames_.pop_front();
    }
    // The box's text is the name the dialog gives back.
    record(kind, path, {});
    return path;
}

std::vector<QString> ScriptedDialogs::texts(Kind kind) const {
    std::vector<QString> result;
    for (const Box& box : boxes_) {
        if (box.kind == kind)
            result.push_back(box.text);
    }
    return result;
}

void ScriptedDialogs::record(Kind kind, const QString& text, const QString& caption) {
    boxes_.push_back({kind, text, caption});
    // The box is already in boxes_ here, so onShow sees it in boxes() and texts().
    if (onShow)
        onShow(boxes_.back());
}

} // namespace pinkeys
