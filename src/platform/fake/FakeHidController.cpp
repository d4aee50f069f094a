/*
 * Keeps the plugged-in devices in an ordered list, whose positions are the indexes that
 * enumerate() hands out and checkOut() takes. A device also carries its own plugged and reserved
 * flags, and it is released once both are clear: by unplug() when nobody holds it, otherwise by
 * the later checkIn(). Each change of the list queues a deviceChange.
 */
#include "platform/fake/FakeHidController.h"

#include <algorithm>

namespace pinkeys {

FakeHidController::FakeHidController(QObject* parent) : HidController(parent) {
    notifyChange();
}

// The devices are children and go with the controller.
FakeHidController::~FakeHidController() = default;

void FakeHidController::notifyChange() {
    // Queued, so a receiver connected after construction but before the event loop runs still gets
    // the first signal, and plug() returns its device before anyone reacts.
    QMetaObject::invokeMethod(this, &HidController::deviceChange, Qt::QueuedConnection);
}

void FakeHidController::enumerate(const std::function<bool(HidDevice& device, int index)>& visit) {
    // A copy: the visitor may plug or unplug.
    const std::vector<FakeHidDevice*> devices = plugged_;
    for (int i = 0; i < static_cast<int>(devices.size()); ++i) {
        if (!visit(*devices[i], i))
            return;
    }
}

HidDevice* FakeHidController::checkOut(int index) {
    if (index < 0 || index >= static_cast<int>(plugged_.size()))
        return nullptr;
    FakeHidDevice* device = plugged_[index];
    if (device->reserved_)
        return nullptr;
    device->reserved_ = true;
    return device;
}

void FakeHidController::checkIn(HidDevice* device) {
    auto* fake = dynamic_cast<FakeHidDevice*>(device);
    // Null, a device of another controller and a second check-in do nothing.
    if (!fake || fake->parent() != this || !fake->reserved_)
        return;
    fake->reserved_ = false;
    fake->stopReader();
    if (!fake->plugged_)
        release(fake);
}

FakeHidDevice* FakeHidController::plug(const FakeHidDeviceConfig& config) {
    return plugAt(static_cast<int>(plugged_.size()), config);
}

FakeHidDevice* FakeHidController::plugAt(int position, const FakeHidDeviceConfig& config) {
    auto* device = new FakeHidDevice(config, this);
    // Clamped to the list: with three devices, position -1 inserts at 0 and position 9 at 3.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(position, 0)), plugged_.size());
    plugged_.insert(plugged_.begin() + static_cast<std::ptrdiff_t>(at), device);
    notifyChange();
    return device;
}

void FakeHidController::unplug(FakeHidDevice* device) {
    const auto it = std::find(plugged_.begin(), plugged_.end(), device);
    // A device that is already unplugged is no longer in the list, so a repeated call raises no
    // second signal.
    if (it == plugged_.end())
        return;
    plugged_.erase(it);
    device->plugged_ = false;
    device->pending_.clear();
    if (!device->reserved_)
        release(device);
    notifyChange();
}

// Deferred, so that a device may be unplugged or checked in from inside its own data handler.
void FakeHidController::release(FakeHidDevice* device) {
    device->deleteLater();
}

} // namespace pinkeys
