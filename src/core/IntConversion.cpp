/*
 * Reads the text from left to right with one index: blanks, sign, prefix, then digits up to the
 * end. TryStrToInt reports a failure as an empty result, and StrToInt turns that into a
 * ConversionError that quotes the text.
 */
#include "core/IntConversion.h"

namespace pinkeys {

ConversionError::ConversionError(const QString& text)
    : std::runtime_error(QStringLiteral("'%1' is not a valid integer value.").arg(text).toStdString()) {}

std::optional<int> TryStrToInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix without digits, such as "-" or "0x", fails here.
    if (i >= n)
        return std::nullopt;
    // The magnitude may reach 2^31 for a negative result.
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    long long value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        // This also refuses a blank after the number: "12 " fails.
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, so value stays far inside the range of long long however long
        // the text is.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

int StrToInt(const QString& text) {
    if (const auto value = TryStrToInt(text))
        return *value;
    throw ConversionError(text);
}

} // namespace pinkeys
