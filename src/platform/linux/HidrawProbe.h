#pragma once

#include "platform/linux/HidrawDeviceInfo.h"

#include <cstdint>
#include <optional>
#include <string_view>

struct udev_device;

namespace pinkeys {

// Vendor and product from a hid device's HID_ID property ("BBBB:VVVVVVVV:PPPPPPPP", hexadecimal).
struct HidIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};
std::optional<HidIds> parseHidId(std::string_view text);

// Reads what the controller lists of one udev "hidraw" device: identifiers and descriptor through the
// node's ioctls when it opens for reading and writing, otherwise from the parent "hid" device's
// properties and its world-readable sysfs report_descriptor. Never throws; unknown values stay 0.
HidrawDeviceInfo probeHidraw(udev_device* hidraw);

} // namespace pinkeys
