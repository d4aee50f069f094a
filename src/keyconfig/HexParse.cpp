/*
 * Converts typed hex text to bytes without ever rejecting input: bad digits simply enter the sum,
 * and reading stops at the end of the text or when the destination is full.
 */
#include "keyconfig/HexParse.h"

namespace pinkeys {
namespace {

bool IsSeparator(QChar character) {
    return character == u' ' || character == u'-' || character == u':' || character == u'_';
}

} // namespace

int HexDigitValue(QChar character) {
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 16;
}

int ParseHexBytes(const QString& text, std::uint8_t* destination, int capacity) {
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && count < capacity) {
        // Separators are recognised only where a pair starts. In "1 2" the blank is the second
        // digit, worth 16, so the result is the single byte 0x20 and the lone "2" is dropped.
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        if (i + 1 == n)
            break;
        const int value = 16 * HexDigitValue(text[i]) + HexDigitValue(text[i + 1]);
        destination[count++] = static_cast<std::uint8_t>(value & 0xFF);
        i += 2;
    }
    return count;
}

} // namespace pinkeys
