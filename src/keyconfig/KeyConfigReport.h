#pragma once

#include "device/CommandTemplates.h"

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

namespace pinkeys {

// Command code of the report that configures one pin.
inline constexpr std::uint8_t KeyConfigCommand = CmdKeyConfig[0];

// Kinds of entry: bits 0-4 of entryKind.
namespace EntryKind {
inline constexpr std::uint8_t Keyboard = 0x00;
inline constexpr std::uint8_t Pointer = 0x02;
inline constexpr std::uint8_t KeyString = 0x04;
inline constexpr std::uint8_t PcOperation = 0x05;
// A device report chosen by payload[0]: consumer control, system power or joystick.
inline constexpr std::uint8_t HidReport = 0x08;
} // namespace EntryKind

// Trigger modes: bits 5-7 of entryKind, kept by the Keyboard kind only.
namespace TriggerBits {
inline constexpr std::uint8_t Mask = 0xE0;
inline constexpr std::uint8_t Level = 0x00;
inline constexpr std::uint8_t FallingEdge = 0x60;
inline constexpr std::uint8_t BothEdges = 0xE0;
} // namespace TriggerBits

// The 64-byte output report that configures one pin, field by field in wire order.
struct KeyConfigReport {
    static constexpr int Size = 64;
    static constexpr int PayloadSize = 60;
    using Image = std::array<std::uint8_t, Size>;

    std::uint8_t command = 0;
    // Pin number 1-10, or the infrared code on the infrared board.
    std::uint8_t pinCode = 0;
    std::uint8_t entryKind = 0;
    // Meaningful payload bytes.
    std::uint8_t payloadLength = 0;
    std::array<std::uint8_t, PayloadSize> payload{};

    constexpr Image image() const { return std::bit_cast<Image>(*this); }
    static constexpr KeyConfigReport fromImage(const Image& image) { return std::bit_cast<KeyConfigReport>(image); }

    friend bool operator==(const KeyConfigReport&, const KeyConfigReport&) = default;
};
static_assert(sizeof(KeyConfigReport) == KeyConfigReport::Size);
static_assert(std::is_trivially_copyable_v<KeyConfigReport>);

// The start of every pin configuration, the command table's template: 10 00 00 08 00 00 40, then zeros.
constexpr KeyConfigReport KeyConfigTemplate() {
    return KeyConfigReport::fromImage(CmdKeyConfig);
}

} // namespace pinkeys
