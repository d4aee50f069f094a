#pragma once

#include <QChar>

#include <cstdint>

namespace pinkeys {

// A keyboard usage byte: a Keyboard/Keypad-page usage in bits 0-6, ShiftFlag in bit 7.
inline constexpr std::uint8_t ShiftFlag = 0x80;
// The input has no keyboard usage.
inline constexpr std::uint8_t NoUsage = 0xFF;

// One byte of text in the narrow code page to its US-layout key, with ShiftFlag for characters typed
// with Shift held. Control characters other than line feed, '~', DEL and every byte from 0x80 up give
// NoUsage.
std::uint8_t CharToUsage(std::uint8_t character);

// CharToUsage for one character of typed text; a character outside ASCII has no key.
std::uint8_t QCharToUsage(QChar character);

// The item of the special-key group RadioGroup1 (-1 for none) to its key; item 0 "无" has none.
std::uint8_t SpecialKeyUsage(int itemIndex);

// The item of the function-key group rgfn: 1-24 are F1-F24, everything else has no key.
std::uint8_t FunctionKeyUsage(int itemIndex);

} // namespace pinkeys
