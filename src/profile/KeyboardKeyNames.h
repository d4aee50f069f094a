#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace pinkeys {

// The names of keys on the USB HID Keyboard/Keypad page as a profile writes them: lower case, "a" to
// "z", "0" to "9", "enter", "f5", "pageup", "kp-enter", ... Pure.

// The usage of a key name or of one of its other spellings ("return", "escape", "pgup"), in any letter
// case; nullopt for an unknown name.
std::optional<std::uint8_t> KeyboardUsageOfName(const QString& name);
// The name a profile writes for a usage; empty when the usage has none.
QString KeyboardKeyName(std::uint8_t usage);
// Every name, in usage order.
QStringList KeyboardKeyNames();

// The modifier bits of the first byte of a keyboard report.
namespace KeyModifier {
inline constexpr std::uint8_t Ctrl = 0x01;
inline constexpr std::uint8_t Shift = 0x02;
inline constexpr std::uint8_t Alt = 0x04;
inline constexpr std::uint8_t Win = 0x08;
} // namespace KeyModifier

// "ctrl", "shift", "alt", "win" (also "control", "super", "meta"), in any letter case; nullopt otherwise.
std::optional<std::uint8_t> ModifierOfName(const QString& name);
// The names of the set bits of Ctrl, Shift, Alt and Win, in that order.
QStringList ModifierNames(std::uint8_t modifiers);

} // namespace pinkeys
