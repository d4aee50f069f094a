#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pinkeys {

// The 64 bytes of one command: byte 0 is the command code, every byte the command does not set is 0.
// On the wire SendReport puts the report-ID byte 0 in front.
using OutputReport = std::array<std::uint8_t, 64>;

// One row of the command table: the code and up to three fixed bytes other than zero, as
// {byte index, value}; an index of 0 marks an unused slot (byte 0 is always the code).
struct CommandTemplateRow {
    std::uint8_t code;
    std::array<std::array<std::uint8_t, 2>, 3> fixed;
};

enum CommandId : std::size_t {
    KeyConfigCommand,           // Button1, btnpi: the pin configuration
    ReadKeycodeCommand,         // btnReadKeycode; byte 1 = pin number 1 to 10
    SetInputDelayCommand,       // btnsetinputdelay; byte 4 = seconds
    SetEnterDelayCommand,       // btnSetEnterDelay; byte 5 = tenths of a second
    IdentityCommand,            // btnReadDEVID, each device-list rebuild, F9
    RestartCommand,             // btnReboot and btnrestart
    FirmwareUpdateCommand,      // btnDFU
    FirmwareUpdateBootCommand,  // Button2 "boot"
    FirmwareUpdateLabelCommand, // double-click on Label6
    ClearConfigCommand,         // btnSetdef
    LedCommand,                 // Button4; byte 1 = number from edtpin
    CommandCount
};

// The single table every template is built from, indexed by CommandId.
inline constexpr std::array<CommandTemplateRow, CommandCount> CommandTable{{
    {0x10, {{{3, 0x08}, {6, 0x40}, {0, 0}}}},
    {0x11, {{{3, 0x11}, {0, 0}, {0, 0}}}},
    {0x1E, {{{3, 0x11}, {4, 0x03}, {0, 0}}}},
    {0x1E, {{{3, 0x11}, {0, 0}, {0, 0}}}},
    {0x22, {{{3, 0x22}, {0, 0}, {0, 0}}}},
    {0x25, {{{3, 0x25}, {0, 0}, {0, 0}}}},
    {0x26, {{{3, 0x26}, {0, 0}, {0, 0}}}},
    {0x26, {{{3, 0x22}, {0, 0}, {0, 0}}}},
    {0x26, {{{1, 0x26}, {2, 0x26}, {3, 0x26}}}},
    {0x27, {{{3, 0x11}, {0, 0}, {0, 0}}}},
    {0x30, {{{1, 0x07}, {3, 0x22}, {0, 0}}}},
}};

constexpr OutputReport BuildCommandTemplate(CommandId id) {
    OutputReport report{};
    const CommandTemplateRow& row = CommandTable[id];
    report[0] = row.code;
    for (const auto& [index, value] : row.fixed) {
        if (index != 0)
            report[index] = value;
    }
    return report;
}

// The constant templates. A sender copies one, sets its variable bytes and passes all 64 to SendReport.
inline constexpr OutputReport CmdKeyConfig = BuildCommandTemplate(KeyConfigCommand);
inline constexpr OutputReport CmdReadKeycode = BuildCommandTemplate(ReadKeycodeCommand);
inline constexpr OutputReport CmdSetInputDelay = BuildCommandTemplate(SetInputDelayCommand);
inline constexpr OutputReport CmdSetEnterDelay = BuildCommandTemplate(SetEnterDelayCommand);
inline constexpr OutputReport CmdIdentity = BuildCommandTemplate(IdentityCommand);
inline constexpr OutputReport CmdRestart = BuildCommandTemplate(RestartCommand);
inline constexpr OutputReport CmdFirmwareUpdate = BuildCommandTemplate(FirmwareUpdateCommand);
inline constexpr OutputReport CmdFirmwareUpdateBoot = BuildCommandTemplate(FirmwareUpdateBootCommand);
inline constexpr OutputReport CmdFirmwareUpdateLabel = BuildCommandTemplate(FirmwareUpdateLabelCommand);
inline constexpr OutputReport CmdClearConfig = BuildCommandTemplate(ClearConfigCommand);
inline constexpr OutputReport CmdLed = BuildCommandTemplate(LedCommand);

} // namespace pinkeys
