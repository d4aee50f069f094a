/*
 * Text helpers that return a new string and leave their input as it is.
 */
#include "core/TextUtil.h"

namespace pinkeys {

QString TrimControl(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    // For text of nothing but such characters, begin has reached end and the result is empty.
    return text.mid(begin, end - begin);
}

QString HexBytes(const std::uint8_t* bytes, int count) {
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(count * 3);
    for (int i = 0; i < count; ++i) {
        out += QLatin1Char(digits[bytes[i] >> 4]);
        out += QLatin1Char(digits[bytes[i] & 0x0F]);
        out += QLatin1Char(' ');
    }
    return out;
}

QString Shortened(QStringView text, qsizetype maxCharacters) {
    if (text.size() <= maxCharacters)
        return text.toString();
    qsizetype kept = maxCharacters;
    // The cut would split a pair: with maxCharacters 3 and a high surrogate at index 2, two
    // characters are kept.
    if (kept > 0 && text[kept - 1].isHighSurrogate())
        --kept;
    QString shown = text.first(kept).toString();
    shown += QChar(0x2026);
    return shown;
}

} // namespace pinkeys
