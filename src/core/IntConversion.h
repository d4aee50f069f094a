#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace pinkeys {

// Thrown by StrToInt; what() is the text the error box shows.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text);
};

// The whole-number conversion used for every typed number: leading blanks are skipped, then an
// optional sign, then decimal digits or hexadecimal digits after "$", "x", "X", "0x" or "0X".
// Anything else, the empty text included, and values outside the signed 32-bit range fail.
std::optional<int> TryStrToInt(const QString& text);

// As TryStrToInt; a failure throws ConversionError("'<text>' is not a valid integer value.").
int StrToInt(const QString& text);

} // namespace pinkeys
