#include "core/TextUtil.h"
#include "keyconfig/ConsumerKeyTable.h"
#include "keyconfig/HexParse.h"
#include "keyconfig/TabEncoders.h"

#include <QCoreApplication>
#include <algorithm>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(MultimediaTabEncoder)
};

// Payload bytes the consumer path owns: the 8-byte device report and one byte more.
constexpr int ClearedPayloadBytes = 9;
constexpr int CustomReportCapacity = 8;

} // namespace

// The payload is a consumer-control or system-power report; bytes typed into edtmmhid, selector
// first, override the chosen item.
void EncodeMultimediaTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome) {
    KeyConfigReport& report = outcome.report;
    auto& payload = report.payload;
    std::fill_n(payload.begin(), ClearedPayloadBytes, std::uint8_t{0});
    report.entryKind = EntryKind::HidReport;
    report.payloadLength = 8;
    payload[0] = ConsumerControlSelector;

    if (const std::optional<ConsumerKey> key = ConsumerKeyTable(settings.consumerIndex)) {
        payload[0] = key->selector;
        payload[1] = static_cast<std::uint8_t>(key->value & 0xFF);
        payload[2] = static_cast<std::uint8_t>(key->value >> 8);
    } else {
        outcome.logLine(Text::tr("未识别选项！"));
    }

    const QString custom = TrimControl(settings.customConsumer);
    if (!custom.isEmpty()) {
        ParseHexBytes(custom, payload.data(), CustomReportCapacity);
        outcome.logLine(Text::tr("使用自定义数据"));
    }
    outcome.send = true;
    outcome.logLine(Text::tr("设置多媒体值/消费电子..."));
    outcome.store = true;
}

} // namespace pinkeys
