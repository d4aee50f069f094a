#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace pinkeys {

// Removes leading and trailing characters of code 0x00 to 0x20 (blanks and control characters).
QString TrimControl(const QString& text);

// The text, or when it is longer than maxCharacters its first maxCharacters characters (a surrogate
// pair is never split) followed by "…": what a view shows of a line that may be megabytes long.
QString Shortened(QStringView text, qsizetype maxCharacters);

// Each byte as two upper-case hexadecimal digits followed by one blank: "0A FF ".
QString HexBytes(const std::uint8_t* bytes, int count);

} // namespace pinkeys
