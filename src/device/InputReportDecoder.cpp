/*
 * Turns one report into a plain result without touching the window or the device. The code in data
 * byte 0 picks a branch, which adds log lines and sets just the optional fields it has news for,
 * so a reader can tell "not mentioned" from a value. Replies with more structure go through a
 * helper of their own. An unknown code yields an empty result. Fixed offsets can be read without
 * length checks because the data array is always 64 bytes, zero-filled past what arrived.
 */
#include "device/InputReportDecoder.h"

#include <QCoreApplication>
#include <cstdint>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(InputReportDecoder)
};

using Data = std::array<std::uint8_t, InputReport::DataSize>;

QString Hex2(std::uint8_t byte) {
    return QString::asprintf("%02X", byte);
}

// Lowest byte first: 01 02 00 00 gives 0x0201, or 513. `at` must leave room for four bytes in the
// array.
std::uint32_t LittleEndian32(const Data& d, int at) {
    return std::uint32_t{d[at]} | std::uint32_t{d[at + 1]} << 8 | std::uint32_t{d[at + 2]} << 16 |
           std::uint32_t{d[at + 3]} << 24;
}

void DecodeIdentity(const Data& d, bool uiIsChinese, DecodedInputReport& out) {
    DeviceIdentity& identity = out.identity.emplace();
    identity.deviceId = LittleEndian32(d, 4);
    out.devidText = QString::number(identity.deviceId);
    out.logLines << QString::asprintf("%02X %02X %02X %02X", d[4], d[5], d[6], d[7]);
    // Firmware and hardware type are read only behind this two-byte marker. Without it the result
    // still carries the device ID, but no board, so the window keeps its layout.
    if (d[14] != 0x8A || d[15] != 0x99)
        return;
    const std::uint32_t firmware = LittleEndian32(d, 16);
    const int hardwareType = d[21];
    identity.hasFirmware = true;
    identity.firmware = firmware;
    identity.hardwareType = hardwareType;
    identity.board = hardwareType == 0x80   ? BoardVariant::Pro
                     : hardwareType == 0x20 ? BoardVariant::Infrared
                                            : BoardVariant::Standard;
    if (uiIsChinese) {
        out.logLines << Text::tr("硬件类型：%1  软件版本：%2  ").arg(hardwareType).arg(firmware);
    }
    if (hardwareType == 0x80) {
        out.logLines << QStringLiteral("pro");
        out.board = DecodedInputReport::Board::Pro;
    } else if (hardwareType == 0x20) {
        out.logLines << Text::tr("红外版");
        out.board = DecodedInputReport::Board::Infrared;
    }
}

void DecodePinEvent(const Data& d, DecodedInputReport& out) {
    const bool hasMask = d[32] == 0xA1 && d[33] == 0xBB;
    // Byte 34 is the high half: 0x02 and 0x01 give 0x0201, so pins 1 and 10 are pressed and any
    // other flagged pin is released. With no mask, every flagged pin counts as pressed.
    const unsigned mask = unsigned{d[34]} << 8 | d[35];
    for (int pin = 1; pin <= 10; ++pin) {
        if (d[pin] == 0)
            continue;
        const bool pressed = !hasMask || (mask >> (pin - 1) & 1U) != 0;
        out.logLines << (pressed ? Text::tr("按键第%1路按下") : Text::tr("按键第%1路松开")).arg(pin);
        // One report may flag several pins; each gets its own event, while the highest one ends up
        // as the selected index.
        out.pinIndex = pin - 1;
        out.pinEvents.push_back({pin, pressed});
    }
}

QString DeviceLogText(const Data& d, int count) {
    // Text starts after the code byte and ends at the first zero or at the received bytes. The
    // caller passes the capped count, which keeps the scan inside the array; a count of 0 or 1
    // gives empty text.
    int end = 1;
    while (end < count && d[end] != 0)
        ++end;
    const auto* text = reinterpret_cast<const char*>(d.data() + 1);
    return QString::fromUtf8(text, end > 1 ? end - 1 : 0);
}

} // namespace

DecodedInputReport DecodeInputReport(const InputReport& report, bool uiIsChinese) {
    const Data& d = report.data;
    DecodedInputReport out;
    if (d[0] == 0x10 || d[0] == 0x11 || d[0] == 0x1E || d[0] == 0x21 || d[0] == 0x27)
        out.answeredCommand = d[0];
    switch (d[0]) {
    case 0x10:
        out.logLines << (uiIsChinese ? Text::tr("设置成功") : QStringLiteral("Set OK"));
        break;
    case 0x11:
        out.logLines << Text::tr("读取键值成功，重新插入USB生效");
        break;
    case 0x1E:
        out.logLines << Text::tr(" 设置成功");
        break;
    case 0x21:
        out.logLines << Text::tr("设置VID/PID成功");
        break;
    case 0x22:
        DecodeIdentity(d, uiIsChinese, out);
        break;
    case 0x23:
        DecodePinEvent(d, out);
        break;
    case 0x24:
        out.runPinScript = d[1];
        break;
    case 0x27:
        out.logLines << Text::tr("已清空配置，请重新上电");
        break;
    case 0x28:
        out.logLines << Text::tr("红外遥控按键[%1]按下%2  ").arg(Hex2(d[2]), Hex2(d[1]));
        // A pin outside 1 to 10 becomes -1, which clears the selection in the combo box, unlike an
        // unset index, which leaves it alone.
        out.pinIndex = d[1] >= 1 && d[1] <= 10 ? d[1] - 1 : -1;
        out.infraredKey = InfraredKey{d[1], d[2]};
        break;
    case 0x29:
        out.logLines << Text::tr("检测到红外遥控按键%1 %2 %3 %4  ")
                            .arg(Hex2(d[2]), Hex2(d[3]), Hex2(d[4]), Hex2(d[5]));
        // Just the third of the four logged bytes goes into the code field.
        out.irCodeText = QString::asprintf("%02X", d[4]);
        break;
    case 0xF0:
        out.deviceLog = DeviceLogText(d, report.decodedCount());
        out.logLines << QStringLiteral("ULOG:") + *out.deviceLog;
        break;
    default:
        break;
    }
    return out;
}

} // namespace pinkeys
