#pragma once

#include "keyconfig/KeyConfigSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace pinkeys {

// What one pin produces, in the words of a profile and of `pinkeys set`:
//   key ctrl+shift+f5            a key with modifiers (or modifiers alone)
//   keyboard-report 02 00 04 ... a keyboard report typed in hex, 8 to 60 bytes
//   consumer volume-up           a consumer or system-power key
//   hid 04 05                    a device report in hex, selector first (2 consumer, 3 power, 4
//                                joystick), 2 to 8 bytes, the rest 0
//   string "abc\n"               keys typed one after another: \n is Enter, \xHH a usage in hex
//   mouse left                   a mouse button (left, middle, right)
//   mouse move up 10             a pointer movement (up, down, left, right; 1 to 127)
//   mouse wheel down 3           a wheel step (1 to 127)
//   abs 960,540 --screen 1920x1080 [button x1] [wheel up 2]
//   abs move left 10 [button x2] a relative pointer report with side buttons
//   joystick button 9 [x 10] [y -1] [z 0]
//   script FILE                  a PC operation: the tool runs the script's lines when the pin fires
// A value type; ParsePinAction and FormatPinAction are each other's inverse on canonical text.
struct PinAction {
    enum class Kind { Key, KeyboardReport, Consumer, Hid, String, MouseButton, MouseMove, MouseWheel,
                      Pointer, Joystick, Script };
    Kind kind = Kind::Key;

    // Key: modifier bits (KeyModifier) and the key's usage, 0 for modifiers alone.
    std::uint8_t modifiers = 0;
    std::uint8_t usage = 0;
    // KeyboardReport and Hid: the bytes as given.
    QByteArray bytes;
    // Consumer: the item of the multimedia group (0 to 14).
    int consumerIndex = 0;
    // String: the text as the string tab takes it (with its \n and \xHH escapes).
    QString text;
    // MouseButton: item of rgmouse (1 left, 2 middle, 3 right); Pointer: item of rbabsmouse (0 none,
    // 1 left, 2 middle, 3 right, 4 x1, 5 x2); Joystick: button 1-16, 0 for none.
    int button = 0;
    // MouseMove, MouseWheel and a relative Pointer: the direction (Unselected/None: no movement) and
    // the amount.
    MoveChoice move = MoveChoice::None;
    int amount = 0;
    // Pointer: a wheel step (None for none) and its amount.
    MoveChoice wheel = MoveChoice::None;
    int wheelAmount = 0;
    // Pointer: a move to a screen position on a screen of the given size, instead of a relative one.
    bool absolute = false;
    int x = 0;
    int y = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    // Joystick: X, Y and Z.
    std::array<int, 3> axes{};
    // Script: the lines, and the file they were read from when the action named one ("script FILE").
    QStringList script;
    QString scriptFile;

    friend bool operator==(const PinAction&, const PinAction&) = default;
};

// The trigger modes of a pin by their profile names: "level" (repeats while held), "falling" (once per
// press), "both" (on press and on release); the index is the item of cbbkbdtype. Only key entries keep
// the mode on the device.
std::optional<int> TriggerIndexOfName(const QString& name);
QString TriggerName(int triggerIndex);

// The names of the consumer keys, by item of the multimedia group.
QStringList ConsumerKeyNames();

struct ActionParse {
    std::optional<PinAction> action;
    // Why the text is no action, when it is none.
    QString error;
};

// Reads an action. A "script FILE" action keeps the file name and reads no file (ReadScriptOfAction
// does). Pure.
ActionParse ParsePinAction(const QString& text);
// The canonical text of an action; a script prints as "script FILE" when it names a file, else as
// "script". Pure.
QString FormatPinAction(const PinAction& action);

// Why a script line cannot run as written, empty when it can: a line is "operation |parameter|delay"
// with a known operation and a number as delay, and no "|" in the parameter.
QString ScriptLineProblem(const QString& line);

// The window's settings that program `action` on pin `pinIndex` (0-9) with trigger `triggerIndex`:
// what the key configuration controls would hold. Pure.
KeyConfigSettings SettingsOfAction(const PinAction& action, int pinIndex, int triggerIndex);
// The action a settings snapshot programs, read the way the encoder reads it; nullopt when the
// snapshot sends nothing or sends what no action describes (a typed number that does not convert, an
// unknown item, a movement of 0 or below). Pure.
std::optional<PinAction> ActionOfSettings(const KeyConfigSettings& settings);

} // namespace pinkeys
