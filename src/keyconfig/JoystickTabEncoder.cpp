#include "core/TextUtil.h"
#include "keyconfig/TabEncoders.h"

#include <QCoreApplication>
#include <algorithm>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(JoystickTabEncoder)
};

// Report bytes 2-12: the entry kind, the length and the first 9 payload bytes.
constexpr int ClearedPayloadBytes = 9;
constexpr std::uint8_t JoystickSelector = 4;
constexpr int ButtonCount = 16;
constexpr int FirstAxis = 4;

} // namespace

// The payload is a joystick report: one of 16 buttons in a 16-bit mask and the X, Y and Z axes.
// An axis field left empty stays 0; one that does not convert ends the click with the error.
void EncodeJoystickTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome) {
    const JoystickTabSettings& joystick = settings.joystick;
    KeyConfigReport& report = outcome.report;
    auto& p = report.payload;
    std::fill_n(p.begin(), ClearedPayloadBytes, std::uint8_t{0});
    report.entryKind = EntryKind::HidReport;
    report.payloadLength = 8;
    p[0] = JoystickSelector;

    const QString* axes[3] = {&joystick.x, &joystick.y, &joystick.z};
    for (int i = 0; i < 3; ++i) {
        const QString text = TrimControl(*axes[i]);
        if (text.isEmpty())
            continue;
        const std::optional<int> value = TryStrToInt(text);
        if (!value) {
            outcome.fail(ConversionError(text));
            return;
        }
        p[static_cast<std::size_t>(FirstAxis + i)] = static_cast<std::uint8_t>(*value & 0xFF);
    }

    const int button = joystick.buttonIndex;
    if (button >= 1 && button <= ButtonCount) {
        const auto mask = static_cast<std::uint16_t>(1U << (button - 1));
        p[1] = static_cast<std::uint8_t>(mask & 0xFF);
        p[2] = static_cast<std::uint8_t>(mask >> 8);
    }

    outcome.logLine(Text::tr("设置JOY："));
    outcome.send = true;
    outcome.store = true;
}

} // namespace pinkeys
