/*
 * Compares the two string-to-integer conversions on arbitrary text: they must accept the same
 * texts with the same values. An accepted value must also convert back from its decimal and "$"
 * hexadecimal forms.
 */
#include "core/IntConversion.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    // The lowest bit of the first byte chooses UTF-16 or UTF-8. For UTF-16 an odd last byte is
    // left out: 5 bytes give 2 units.
    const QString text = data[0] & 1 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(rest),
                                                          static_cast<qsizetype>((size - 1) / 2))
                                     : QString::fromUtf8(rest, static_cast<qsizetype>(size - 1));
    const std::optional<int> value = pinkeys::TryStrToInt(text);
    bool threw = false;
    try {
        if (pinkeys::StrToInt(text) != value)
            __builtin_trap();
    } catch (const pinkeys::ConversionError&) {
        threw = true;
    }
    // Equal means a contradiction: an exception although there is a value, or neither of the two.
    if (threw == value.has_value())
        __builtin_trap();
    if (!value)
        return 0;
    // Whatever converts, converts back from its decimal and hexadecimal spellings.
    if (pinkeys::TryStrToInt(QString::number(*value)) != value)
        __builtin_trap();
    // Widened before the sign changes, because -2147483648 has no positive int. It becomes
    // 2147483648 and is spelled "-$80000000".
    const auto magnitude =
        static_cast<std::uint32_t>(*value < 0 ? -static_cast<std::int64_t>(*value) : *value);
    const QString hex =
        (*value < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + QString::number(magnitude, 16);
    if (pinkeys::TryStrToInt(hex) != value)
        __builtin_trap();
    return 0;
}
