#include "keyconfig/KeyUsage.h"
#include "keyconfig/TabEncoders.h"
#include <QCoreApplication>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(StringTabEncoder)
};

} // namespace

// The payload is one key byte per character of edtStr, with "\n" for Enter and "\xHH" for a usage
// given in hexadecimal. This path sends without storing; an empty text stores the frame unsent.
void EncodeStringTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome) {
    if (settings.keyString.isEmpty()) {
        outcome.store = true;
        return;
    }
    QString text = settings.keyString;
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));

    std::array<std::uint8_t, KeyConfigReport::PayloadSize> keys{};
    std::size_t count = 0;
    for (qsizetype i = 0; i < text.size();) {
        std::uint8_t key = 0;
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'x') {
            const QString hex = QStringLiteral("0x") + text.mid(i + 2, 2);
            const std::optional<int> value = TryStrToInt(hex);
            if (!value) {
                outcome.fail(ConversionError(hex));
                return;
            }
            key = static_cast<std::uint8_t>(*value & 0xFF);
            outcome.logLine(QString::asprintf("HEX HID:0x%02X", key));
            i += 4;
        } else {
            outcome.logLine(Text::tr("字符:") + text[i]);
            key = QCharToUsage(text[i]);
            ++i;
        }
        // The payload area bounds the keys even for a text longer than the field allows.
        if (count < keys.size())
            keys[count++] = key;
    }

    KeyConfigReport& report = outcome.report;
    report.entryKind = EntryKind::KeyString;
    report.payloadLength = static_cast<std::uint8_t>(count);
    report.payload = keys;
    outcome.logLine(Text::tr("设置字符串(多键)类型：") + settings.keyString);
    outcome.send = true;
}

} // namespace pinkeys
