#pragma once

#include <cstdint>
#include <optional>

namespace pinkeys {

// The device report a HidReport entry drives, in its first payload byte.
inline constexpr std::uint8_t ConsumerControlSelector = 2;
inline constexpr std::uint8_t SystemPowerSelector = 3;
inline constexpr std::uint8_t JoystickSelector = 4;

// One consumer key: the report selector and the value written little-endian after it (a Consumer-page
// usage for ConsumerControlSelector, a single byte for SystemPowerSelector).
struct ConsumerKey {
    std::uint8_t selector;
    std::uint16_t value;

    friend bool operator==(const ConsumerKey&, const ConsumerKey&) = default;
};

// The item of the multimedia group rgmm to its key. Item 15 "自定义" (whose bytes are typed by hand),
// -1 and every index without a row give nothing.
std::optional<ConsumerKey> ConsumerKeyTable(int itemIndex);

} // namespace pinkeys
