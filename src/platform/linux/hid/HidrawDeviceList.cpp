/*
 * Merges each new enumeration into the list while the pointers given out by checkOut() stay valid:
 * reserved objects are moved between vectors, not rebuilt. One whose node has vanished waits in a
 * second vector until checkIn() destroys it.
 */
#include "platform/linux/hid/HidrawDeviceList.h"

#include <algorithm>

namespace pinkeys {

namespace {

bool devnodeLess(const HidrawDeviceInfo& a, const HidrawDeviceInfo& b) {
    // Comparing lengths first gives numeric order: "/dev/hidraw2" has 12 characters and
    // "/dev/hidraw10" has 13, while plain text order would put the 10 first.
    if (a.devnode.size() != b.devnode.size()) {
        return a.devnode.size() < b.devnode.size();
    }
    return a.devnode < b.devnode;
}

} // namespace

void HidrawDeviceList::update(std::vector<HidrawDeviceInfo> found) {
    std::sort(found.begin(), found.end(), devnodeLess);
    std::vector<std::unique_ptr<HidrawDevice>> old = std::move(listed_);
    listed_.clear();
    listed_.reserve(found.size());
    for (HidrawDeviceInfo& info : found) {
        const auto kept = std::find_if(old.begin(), old.end(), [&](const auto& device) {
            // Entries already moved to the new list are null here, hence the first test.
            return device && device->reserved() && device->info().syspath == info.syspath;
        });
        if (kept != old.end()) {
            listed_.push_back(std::move(*kept));
        } else {
            listed_.push_back(std::make_unique<HidrawDevice>(std::move(info)));
        }
    }
    // What is left in `old` is null, unreserved or reserved but gone; the unreserved ones die with
    // the vector.
    for (auto& device : old) {
        if (device && device->reserved()) {
            device->markUnplugged();
            unplugged_.push_back(std::move(device));
        }
    }
}

HidrawDevice* HidrawDeviceList::checkOut(int index) {
    if (index < 0 || index >= size() || at(index).reserved()) {
        return nullptr;
    }
    HidrawDevice& device = at(index);
    device.reserve();
    return &device;
}

void HidrawDeviceList::checkIn(HidDevice* device) {
    const auto same = [device](const auto& owned) { return owned.get() == device; };
    if (device == nullptr) {
        return;
    }
    if (const auto it = std::find_if(listed_.begin(), listed_.end(), same); it != listed_.end()) {
        (*it)->release();
        return;
    }
    if (const auto it = std::find_if(unplugged_.begin(), unplugged_.end(), same); it != unplugged_.end()) {
        unplugged_.erase(it);
    }
}

} // namespace pinkeys
