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

enum class CommandId : std::size_t {
    KeyConfig,           // Button1, btnpi: the pin configuration
    ReadKeycode,         // btnReadKeycode; byte 1 = pin number 1 to 10
    SetInputDelay,       // btnsetinputdelay; byte 4 = seconds
    SetEnterDelay,       // btnSetEnterDelay; byte 5 = tenths of a second
    Identity,            // btnReadDEVID, each device-list rebuild, F9
    Restart,             // btnReboot and btnrestart
    FirmwareUpdate,      // btnDFU
    FirmwareUpdateBoot,  // Button2 "boot"
    FirmwareUpdateLabel, // double-click on Label6
    ClearConfig,         // btnSetdef
    Led,                 // Button4; byte 1 = number from edtpin
    Count
};

// The single table every template is built from, one row per CommandId in its order.
inline constexpr std::array<CommandTemplateRow, static_cast<std::size_t>(CommandId::Count)> CommandTable{{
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
    const CommandTemplateRow& row = CommandTable[static_cast<std::size_t>(id)];
    report[0] = row.code;
    for (const auto& [index, value] : row.fixed) {
        if (index != 0)
            report[index] = value;
    }
    return report;
}

// The constant templates. A sender copies one, sets its variable bytes and passes all 64 to SendReport.
inline constexpr OutputReport CmdKeyConfig = BuildCommandTemplate(CommandId::KeyConfig);
inline constexpr OutputReport CmdReadKeycode = BuildCommandTemplate(CommandId::ReadKeycode);
inline constexpr OutputReport CmdSetInputDelay = BuildCommandTemplate(CommandId::SetInputDelay);
inline constexpr OutputReport CmdSetEnterDelay = BuildCommandTemplate(CommandId::SetEnterDelay);
inline constexpr OutputReport CmdIdentity = BuildCommandTemplate(CommandId::Identity);
inline constexpr OutputReport CmdRestart = BuildCommandTemplate(CommandId::Restart);
inline constexpr OutputReport CmdFirmwareUpdate = BuildCommandTemplate(CommandId::FirmwareUpdate);
inline constexpr OutputReport CmdFirmwareUpdateBoot = BuildCommandTemplate(CommandId::FirmwareUpdateBoot);
inline constexpr OutputReport CmdFirmwareUpdateLabel = BuildCommandTemplate(CommandId::FirmwareUpdateLabel);
inline constexpr OutputReport CmdClearConfig = BuildCommandTemplate(CommandId::ClearConfig);
inline constexpr OutputReport CmdLed = BuildCommandTemplate(CommandId::Led);

} // namespace pinkeys
