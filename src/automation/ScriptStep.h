#pragma once

#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace pinkeys {

// The key names a key step understands between square brackets, in the order they are tried, with the
// virtual-key code each presses. Names are found as parts of the upper-cased parameter, so F12, F11 and
// F10 come before F1.
struct ScriptKeyName {
    const char* name;
    int code;
};
extern const std::array<ScriptKeyName, 27> ScriptKeyNames;

// The key that types a character on the current keyboard layout: the virtual-key code in the low byte
// with the modifier bits of InputInjector.h (0x100 Shift, 0x600 AltGr), VkPacket for a character no key
// types; -1 when it cannot be typed.
using CharacterKeyLookup = std::function<int(char32_t character)>;

// What one script line asks for, decided from its text alone.
struct ScriptStep {
    enum class Kind { RunProgram, PressKey, ClickAt, OpenItem, NoOp, Unknown };
    Kind kind = Kind::Unknown;
    // RunProgram and OpenItem: the trimmed parameter.
    QString parameter;
    // PressKey: the code logged, modifier bits included; 0 presses nothing and logs nothing.
    int keyCode = 0;
    // PressKey: the character typed, with the modifiers its key needs; 0 for a named key, which presses
    // the key of keyCode alone.
    char32_t character = 0;
    // ClickAt: the position; none when the parameter has no ",".
    std::optional<QPoint> point;
    // The line's delay as read; above 0 it gets a delay line, of delayMs().
    float delay = 0;
    int delayMs() const;
};

// The step of one line: fields split at "|", the first three trimmed of characters 0x00 to 0x20; fewer
// than three fields make an empty operation and no delay. The operation is ScriptOpOf the first field,
// Chinese or English words alike. nullopt when the third field is not a number: the run ends there.
// The lookup is asked only for a key parameter without brackets.
std::optional<ScriptStep> DecideStep(const QString& line, const CharacterKeyLookup& lookup);

// A decimal number with an optional sign, fraction and exponent, as single precision; nullopt for
// anything else (the empty text included).
std::optional<float> ParseDelay(const QString& text);
// The key of a key step's parameter: with a "[" and a "]" anywhere, the first of ScriptKeyNames found in
// the parameter with a to z upper-cased (0 when none); otherwise the key of its first character
// (0 when it is empty or no key types it).
int KeyStepCode(const QString& parameter, const CharacterKeyLookup& lookup);
// The character a key step's parameter types: its first character, without brackets; 0 otherwise.
char32_t KeyStepCharacter(const QString& parameter);
// x and y of a click parameter: the integers at the start of the text and after its first ",";
// nullopt without a ",".
std::optional<QPoint> ParseClickParameter(const QString& parameter);

// Where an open step goes: a web address, or a file or folder path.
struct OpenItemTarget {
    bool webAddress = false;
    // The address as the desktop's opener gets it, or the absolute, cleaned path; empty when the
    // parameter names nothing.
    QString target;
};
// Text with a URL scheme (two or more characters before the ":", so that "C:\\x" is no address) or
// starting with "www." (which gets "http://") is a web address; anything else is a path, relative to
// appDir unless absolute. The empty text names nothing.
OpenItemTarget OpenTargetOf(const QString& parameter, const QString& appDir);

// The run's log texts.
QString StartLogLine(int lineCount);
QString KeyLogLine(int code);
QString ClickLogLine(QPoint point);
QString DelayLogLine(int ms);
QString UnknownStepLogLine(const QString& line);
QString OpenItemMissingLogLine(const QString& path);
// The line, numbered from 1, whose delay is not a number: the run ends there.
QString BadDelayLogLine(int lineNumber, const QString& line);
QString EndLogLine();
// The emergency stop's line: how many runs it stopped, in the plural form the number takes.
QString EmergencyStopLogLine(int stoppedRuns);

} // namespace pinkeys
