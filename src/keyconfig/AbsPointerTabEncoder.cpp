#include "core/TextUtil.h"
#include "keyconfig/MovementStep.h"
#include "keyconfig/PointerMath.h"
#include "keyconfig/TabEncoders.h"

#include <QCoreApplication>
#include <algorithm>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(AbsPointerTabEncoder)
};

// Report bytes 2-10: the entry kind, the length and the first 7 payload bytes.
constexpr int ClearedPayloadBytes = 7;
constexpr std::uint8_t RelativeReport = 5;
constexpr std::uint8_t AbsoluteReport = 6;

// The button bit of an item of rbabsmouse ("左键", "中键", "右键", "X1", "X2"); 0 for any other item.
std::uint8_t ButtonBit(int index) {
    switch (index) {
    case 1:
        return 0x01;
    case 2:
        return 0x04;
    case 3:
        return 0x02;
    case 4:
        return 0x10;
    case 5:
        return 0x20;
    default:
        return 0;
    }
}

void PutLittleEndian16(std::uint8_t* destination, std::int64_t value) {
    destination[0] = static_cast<std::uint8_t>(value & 0xFF);
    destination[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

// The payload is a pointer report: buttons, a wheel step, and either a move to a screen position
// (mapped to 0-4095 across the screen) or a relative movement. It sends without storing. A wheel or
// position field that does not convert, or a screen size of 0, ends the click with the error; a
// relative movement that does not convert is left out silently.
void EncodeAbsPointerTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome) {
    const AbsPointerTabSettings& abs = settings.absPointer;
    KeyConfigReport& report = outcome.report;
    auto& p = report.payload;
    std::fill_n(p.begin(), ClearedPayloadBytes, std::uint8_t{0});
    report.entryKind = EntryKind::Pointer;
    report.payloadLength = 8;

    if (abs.buttonIndex != 0) {
        if (const std::uint8_t bit = ButtonBit(abs.buttonIndex))
            p[1] |= bit;
        else
            outcome.logLine(QStringLiteral("unknow mouse op"));
    }

    if (abs.wheel == MoveChoice::WheelUp || abs.wheel == MoveChoice::WheelDown) {
        const bool up = abs.wheel == MoveChoice::WheelUp;
        const QString& text = up ? abs.wheelUp : abs.wheelDown;
        const std::optional<int> steps = TryStrToInt(text);
        if (!steps) {
            outcome.fail(ConversionError(text));
            return;
        }
        p[2] = up ? static_cast<std::uint8_t>(*steps & 0xFF) : NegatedByte(*steps);
    }

    p[0] = abs.absolute ? AbsoluteReport : RelativeReport;
    if (abs.absolute) {
        int values[4] = {};
        const QString* fields[4] = {&abs.x, &abs.y, &abs.screenWidth, &abs.screenHeight};
        for (int i = 0; i < 4; ++i) {
            const QString text = TrimControl(*fields[i]);
            const std::optional<int> value = TryStrToInt(text);
            if (!value) {
                outcome.fail(ConversionError(text));
                return;
            }
            values[i] = *value;
        }
        const std::optional<std::int64_t> x = AbsoluteCoordinate(values[0], values[2]);
        const std::optional<std::int64_t> y = AbsoluteCoordinate(values[1], values[3]);
        if (!x || !y) {
            outcome.fail(DivisionByZeroError());
            return;
        }
        PutLittleEndian16(&p[3], *x);
        PutLittleEndian16(&p[5], *y);
        outcome.logLine(Text::tr("设置绝对鼠标"));
    } else {
        outcome.logLine(Text::tr("设置相对鼠标"));
        if (const std::optional<MovementStep> step = AbsMovementStep(abs))
            ApplyMovementStep(*step, outcome);
    }
    outcome.send = true;
}

} // namespace pinkeys
