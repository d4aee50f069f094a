/*
 * Holds the words of the script operations in both languages and finds an operation again from the
 * text of a line. The key words are taken from the captions or are their first part, so ScriptOpOf
 * recognises each caption the editor can write. A key word matches anywhere in the text, so other
 * characters may surround it.
 */
#include "core/ScriptOperation.h"

#include <array>

namespace pinkeys {
namespace {

// Must keep the order of ScriptOp: the captions are listed in it, and the first match in it wins.
constexpr std::array<ScriptOp, ScriptOpCount> AllOps = {
    ScriptOp::RunProgram, ScriptOp::PressKey, ScriptOp::ClickAt, ScriptOp::OpenItem, ScriptOp::NoOp};

// English key words are ASCII, so lowering A to Z is all the case folding they need; other characters
// stay as they are, so nothing but a letter case makes a match.
QString LowerAsciiLetters(QString text) {
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

} // namespace

QString ScriptOpCaption(ScriptOp op, ScriptWords words) {
    const bool english = words == ScriptWords::English;
    switch (op) {
    case ScriptOp::RunProgram:
        return english ? QStringLiteral("Run program") : QStringLiteral("运行程序"); // untranslated
    case ScriptOp::PressKey:
        return english ? QStringLiteral("Press key") : QStringLiteral("按下键盘"); // untranslated
    case ScriptOp::ClickAt:
        return english ? QStringLiteral("Click at") : QStringLiteral("鼠标点击坐标"); // untranslated
    case ScriptOp::OpenItem:
        return english ? QStringLiteral("Open file/URL") : QStringLiteral("打开文件/网址"); // untranslated
    case ScriptOp::NoOp:
        return english ? QStringLiteral("No operation") : QStringLiteral("无操作"); // untranslated
    }
    return {};
}

QStringList ScriptOpCaptions(ScriptWords words) {
    QStringList captions;
    for (ScriptOp op : AllOps)
        captions << ScriptOpCaption(op, words);
    return captions;
}

QString ScriptOpKeyWord(ScriptOp op, ScriptWords words) {
    // Opening an item has a shorter key word, so that a field with just "Open file" is recognised
    // as well as the full caption.
    if (op != ScriptOp::OpenItem)
        return ScriptOpCaption(op, words);
    return words == ScriptWords::English ? QStringLiteral("Open file")
                                         : QStringLiteral("打开文件"); // untranslated
}

std::optional<ScriptOp> ScriptOpOf(const QString& operation) {
    // The Chinese key words are all tried before the English ones: "Press key 打开文件" gives
    // OpenItem, although PressKey comes earlier in the order.
    for (ScriptOp op : AllOps) {
        if (operation.contains(ScriptOpKeyWord(op, ScriptWords::Chinese)))
            return op;
    }
    const QString lowered = LowerAsciiLetters(operation);
    for (ScriptOp op : AllOps) {
        if (lowered.contains(LowerAsciiLetters(ScriptOpKeyWord(op, ScriptWords::English))))
            return op;
    }
    return std::nullopt;
}

bool AsksForScreenPosition(const QString& operation) {
    // Here 坐标 alone is enough, while ScriptOpOf needs the whole 鼠标点击坐标.
    return operation.contains(QStringLiteral("坐标")) || // untranslated
           LowerAsciiLetters(operation).contains(
               LowerAsciiLetters(ScriptOpKeyWord(ScriptOp::ClickAt, ScriptWords::English)));
}

} // namespace pinkeys
