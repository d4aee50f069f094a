#pragma once

#include "platform/linux/hid/HidrawDevice.h"

#include <memory>
#include <vector>

namespace pinkeys {

// The controller's list of hidraw devices and their reservations. GUI thread only.
class HidrawDeviceList {
public:
    HidrawDeviceList() = default;
    HidrawDeviceList(const HidrawDeviceList&) = delete;
    HidrawDeviceList& operator=(const HidrawDeviceList&) = delete;

    // Lists `found`, ordered by device node (hidraw2 before hidraw10). A reserved device whose syspath is
    // still found keeps its object and reservation; a reserved device no longer found leaves the list but
    // stays valid until it is checked in. Unreserved old objects are destroyed.
    void update(std::vector<HidrawDeviceInfo> found);

    int size() const { return static_cast<int>(listed_.size()); }
    HidrawDevice& at(int index) { return *listed_[static_cast<std::size_t>(index)]; }
    // nullptr when out of range or already reserved.
    HidrawDevice* checkOut(int index);
    // Ends the reservation of a device handed out by checkOut; ignores any other pointer.
    void checkIn(HidDevice* device);

private:
    std::vector<std::unique_ptr<HidrawDevice>> listed_;
    // Reserved when they were unplugged; destroyed at check-in.
    std::vector<std::unique_ptr<HidrawDevice>> unplugged_;
};

} // namespace pinkeys
