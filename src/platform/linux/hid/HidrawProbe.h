#pragma once

#include "platform/linux/hid/HidrawDeviceInfo.h"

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

// Reads what the controller lists of one udev "hidraw" device. The identifiers come from the parent
// "hid" device's HID_ID; the node is opened only when they are `openable` (to learn whether it may be
// read and written, and its descriptor), or when sysfs does not tell them (they are then asked of the
// node). Any other node, a keyboard's say, is never opened: its descriptor is the world-readable sysfs
// report_descriptor and its access what the node's permissions grant. Never throws; unknown values
// stay 0.
HidrawDeviceInfo probeHidraw(udev_device* hidraw, HidIds openable);

} // namespace pinkeys
