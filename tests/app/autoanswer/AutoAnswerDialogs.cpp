/*
 * Answers each dialog at once and leaves a trace on stderr, so no call blocks. Questions get No
 * and file choosers an empty name.
 */
#include "AutoAnswerDialogs.h"

#include <cstdio>

namespace pinkeys {
namespace {

void Print(const char* kind, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", kind, text.toUtf8().constData());
    // Flushed per line, so a reader on a pipe sees it while the program still runs.
    std::fflush(stderr);
}

} // namespace

void AutoAnswerDialogs::message(const QString& text, const QString&) {
    Print("message", text);
}

bool AutoAnswerDialogs::askYesNo(const QString& text, const QString&) {
    Print("question", text);
    return false;
}

void AutoAnswerDialogs::showError(const QString& text) {
    Print("error", text);
}

QString AutoAnswerDialogs::openFileName() {
    Print("open file", {});
    return {};
}

QString AutoAnswerDialogs::saveFileName() {
    Print("save file", {});
    return {};
}

} // namespace pinkeys
