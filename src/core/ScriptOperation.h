#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pinkeys {

// The operations of a script step, in the order of the items of cbbOp (the item index is the value).
enum class ScriptOp { RunProgram, PressKey, ClickAt, OpenItem, NoOp };
inline constexpr int ScriptOpCount = 5;

// The two sets of operation words. A script line holds the words of the window it was written in:
// Chinese ("按下键盘") or English ("Press key"). Both are data of script files; the runner knows both.
enum class ScriptWords { Chinese, English };

// The caption of the operation, as cbbOp lists it and the editor writes it into a line.
QString ScriptOpCaption(ScriptOp op, ScriptWords words = ScriptWords::Chinese);
// The captions of all operations in the order of ScriptOp.
QStringList ScriptOpCaptions(ScriptWords words);
// What the runner looks for in a line's operation field to recognise the operation: the caption, but
// only its first part for opening an item ("打开文件", "Open file").
QString ScriptOpKeyWord(ScriptOp op, ScriptWords words = ScriptWords::Chinese);

// The operation of a trimmed operation field: the first Chinese key word it contains, in the order of
// ScriptOp, exactly as written; failing that, the first English key word it contains, in the same
// order, in any letter case of A to Z. A field with a Chinese key word thus means what it always has,
// and no caption of either set contains a key word of another operation. None: no key word.
std::optional<ScriptOp> ScriptOpOf(const QString& operation);

// Whether the operation text in cbbOp takes a screen position as parameter, so that a click into the
// parameter field opens the screen picker: it contains "坐标" or the English key word of ClickAt.
bool AsksForScreenPosition(const QString& operation);

} // namespace pinkeys
