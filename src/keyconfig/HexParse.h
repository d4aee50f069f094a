#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

namespace pinkeys {

// '0'-'9', 'A'-'F' and 'a'-'f' give 0-15; every other character gives 16, which takes part in the
// arithmetic of ParseHexBytes (there is no error value).
int HexDigitValue(QChar character);

// Reads hand-typed bytes such as "02 00 04": blanks, '-', ':' and '_' before a pair are skipped, each
// pair of characters gives one byte (16 * first + second, low 8 bits), a lone last character is
// ignored. Writes at most `capacity` bytes to `destination` and returns how many it wrote. The caller
// trims the text.
int ParseHexBytes(const QString& text, std::uint8_t* destination, int capacity);

} // namespace pinkeys
