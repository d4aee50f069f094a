#include "core/TextUtil.h"
#include "keyconfig/HexParse.h"
#include "keyconfig/KeyUsage.h"
#include "keyconfig/TabEncoders.h"
#include <QCoreApplication>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KeyboardTabEncoder)
};

constexpr std::uint8_t CtrlBit = 0x01;
constexpr std::uint8_t ShiftBit = 0x02;
constexpr std::uint8_t AltBit = 0x04;
constexpr std::uint8_t WinBit = 0x08;
// An 8-byte keyboard report: modifiers, reserved, six key slots.
constexpr int KeyboardReportSize = 8;

} // namespace

// The payload is a keyboard report built from the chosen key and modifiers; with neither, the bytes
// typed into edtHID, which must hold a whole keyboard report.
void EncodeKeyboardTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome) {
    auto& payload = outcome.report.payload;
    const auto modifiers =
        static_cast<std::uint8_t>((settings.ctrl ? CtrlBit : 0) | (settings.shift ? ShiftBit : 0) |
                                  (settings.alt ? AltBit : 0) | (settings.win ? WinBit : 0));
    payload[0] = modifiers;

    std::uint8_t key = settings.input.isEmpty() ? NoUsage : QCharToUsage(settings.input.front());
    if (key == NoUsage) {
        key = SpecialKeyUsage(settings.specialKeyIndex);
    } else if (key & ShiftFlag) {
        payload[0] |= ShiftBit;
        key &= static_cast<std::uint8_t>(~ShiftFlag);
    }
    if (key == NoUsage)
        key = FunctionKeyUsage(settings.functionKeyIndex);

    if (key != NoUsage || modifiers != 0) {
        payload[2] = key == NoUsage ? 0 : key;
        outcome.newHid = HexBytes(payload.data(), KeyboardReportSize);
    } else {
        const int count =
            ParseHexBytes(TrimControl(settings.hid), payload.data(), KeyConfigReport::PayloadSize);
        if (count < KeyboardReportSize)
            return;
        outcome.logLine(Text::tr("使用手动输入HID键值设置"));
    }
    outcome.send = true;
    outcome.logLine(settings.uiIsChinese ? Text::tr("设置按键值...") : QStringLiteral("Set Key..."));
    outcome.store = true;
}

} // namespace pinkeys
