#pragma once

#include <QString>

#include <cstdint>

namespace pinkeys {

// Removes leading and trailing characters of code 0x00 to 0x20 (blanks and control characters).
QString TrimControl(const QString& text);

// Each byte as two upper-case hexadecimal digits followed by one blank: "0A FF ".
QString HexBytes(const std::uint8_t* bytes, int count);

} // namespace pinkeys
