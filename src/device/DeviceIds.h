#pragma once

#include <cstdint>

namespace pinkeys {

// The USB identity of the device this tool configures.
inline constexpr std::uint16_t DeviceVendorId = 0x5131;
inline constexpr std::uint16_t DeviceProductId = 0x2019;

} // namespace pinkeys
