#include "keyconfig/MovementStep.h"
#include "keyconfig/PointerMath.h"
#include "keyconfig/TabEncoders.h"

#include <QCoreApplication>
#include <algorithm>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(MouseTabEncoder)
};

// p[0] of the mouse report always carries this bit, besides the buttons and the direction bits.
constexpr std::uint8_t MouseBase = 0x08;
constexpr int MousePayloadLength = 4;
constexpr int MouseWheel = 3;

// The button bit of an item of rgmouse ("左键", "中键", "右键"); 0 for any other item.
std::uint8_t ButtonBit(int index) {
    switch (index) {
    case 1:
        return 0x01;
    case 2:
        return 0x04;
    case 3:
        return 0x02;
    default:
        return 0;
    }
}

// The wheel byte of a wheel choice, not reduced like a movement; empty when the field does not convert.
std::optional<std::uint8_t> WheelByte(const MouseTabSettings& mouse) {
    const bool up = mouse.move == MoveChoice::WheelUp;
    const std::optional<int> steps = TryStrToInt(up ? mouse.wheelUp : mouse.wheelDown);
    if (!steps)
        return std::nullopt;
    return up ? static_cast<std::uint8_t>(*steps & 0xFF) : NegatedByte(*steps);
}

} // namespace

// The payload is a mouse report: a button press, or one movement or wheel step. A button sends without
// storing and puts the keyboard tab's key groups back on "无"; no button and the movement "无" stores the
// report unsent; a movement or wheel step sends without storing, or stops with "参数异常" when its
// number does not convert.
void EncodeMouseTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome) {
    const MouseTabSettings& mouse = settings.mouse;
    KeyConfigReport& report = outcome.report;
    auto& p = report.payload;
    report.entryKind = EntryKind::Pointer;
    report.payloadLength = MousePayloadLength;
    std::fill_n(p.begin(), MousePayloadLength, std::uint8_t{0});
    p[0] = MouseBase;

    if (mouse.buttonIndex >= 1) {
        outcome.resetKeyboardKeys = true;
        if (const std::uint8_t bit = ButtonBit(mouse.buttonIndex))
            p[0] |= bit;
        else
            outcome.logLine(QStringLiteral("unknow mouse op"));
        outcome.send = true;
        outcome.logLine(Text::tr("设置鼠标按键"));
        return;
    }
    if (mouse.move == MoveChoice::None) {
        outcome.store = true;
        return;
    }

    bool converted = true;
    if (const std::optional<MovementStep> step = MouseMovementStep(mouse)) {
        converted = ApplyMovementStep(*step, outcome);
    } else if (mouse.move == MoveChoice::WheelUp || mouse.move == MoveChoice::WheelDown) {
        const std::optional<std::uint8_t> wheel = WheelByte(mouse);
        converted = wheel.has_value();
        p[MouseWheel] = wheel.value_or(0);
    }
    if (!converted) {
        outcome.logLine(Text::tr("参数异常"));
        return;
    }
    outcome.send = true;
    outcome.logLine(Text::tr("设置鼠标移动") + QString::asprintf("%X %X %X %X", p[0], p[1], p[2], p[3]));
}

} // namespace pinkeys
