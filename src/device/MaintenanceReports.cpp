/*
 * Builds maintenance commands by copying a fixed template and overwriting the bytes that vary;
 * nothing is sent here. Numbers are cut to one byte rather than range-checked.
 */
#include "device/MaintenanceReports.h"

#include "core/IntConversion.h"
#include "core/TextUtil.h"

namespace pinkeys {
namespace {

constexpr std::size_t InputDelayByte = 4;
constexpr std::size_t EnterDelayByte = 5;

DelayCommand Delay(const OutputReport& templ, std::size_t byte, const QString& text,
                   const QString& defaultText) {
    DelayCommand command{templ, std::nullopt};
    // "300" becomes 44, its low 8 bits, and leaves the field alone. On failure the template's own
    // byte stays in the report.
    if (const std::optional<int> value = TryStrToInt(TrimControl(text)))
        command.report[byte] = static_cast<std::uint8_t>(*value & 0xFF);
    else
        command.resetText = defaultText;
    return command;
}

} // namespace

std::optional<OutputReport> ReadKeycodeReport(int pinIndex) {
    if (pinIndex < 0)
        return std::nullopt;
    OutputReport report = CmdReadKeycode;
    // The device counts pins from 1, the list from 0: index 9 asks for pin 10.
    report[1] = static_cast<std::uint8_t>(pinIndex + 1);
    return report;
}

DelayCommand InputDelayCommand(const QString& text) {
    return Delay(CmdSetInputDelay, InputDelayByte, text, QStringLiteral("3"));
}

DelayCommand EnterDelayCommand(const QString& text) {
    return Delay(CmdSetEnterDelay, EnterDelayByte, text, QStringLiteral("10"));
}

OutputReport LedReport(const QString& text) {
    OutputReport report = CmdLed;
    report[1] = static_cast<std::uint8_t>(StrToInt(text) & 0xFF);
    report[2] = 0;
    return report;
}

} // namespace pinkeys
