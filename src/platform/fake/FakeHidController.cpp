#include "platform/fake/FakeHidController.h"

#include <algorithm>

namespace pinkeys {

FakeHidController::FakeHidController(QObject* parent) : HidController(parent) {
    notifyChange();
}

// The devices are children and go with the controller.
FakeHidController::~FakeHidController() = default;

void FakeHidController::notifyChange() {
    QMetaObject::invokeMethod(this, &HidController::deviceChange, Qt::QueuedConnection);
}

void FakeHidController::enumerate(const std::function<bool(HidDevice& device, int index)>& visit) {
    // A copy: the visitor may plug or unplug.
    const std::vector<FakeHidDevice*> devices = m_plugged;
    for (int i = 0; i < static_cast<int>(devices.size()); ++i) {
        if (!visit(*devices[i], i))
            return;
    }
}

HidDevice* FakeHidController::checkOut(int index) {
    if (index < 0 || index >= static_cast<int>(m_plugged.size()))
        return nullptr;
    FakeHidDevice* device = m_plugged[index];
    if (device->m_reserved)
        return nullptr;
    device->m_reserved = true;
    return device;
}

void FakeHidController::checkIn(HidDevice* device) {
    auto* fake = dynamic_cast<FakeHidDevice*>(device);
    if (!fake || fake->parent() != this || !fake->m_reserved)
        return;
    fake->m_reserved = false;
    fake->stopReader();
    if (!fake->m_plugged)
        release(fake);
}

FakeHidDevice* FakeHidController::plug(const FakeHidDeviceConfig& config) {
    auto* device = new FakeHidDevice(config, this);
    m_plugged.push_back(device);
    notifyChange();
    return device;
}

void FakeHidController::unplug(FakeHidDevice* device) {
    const auto it = std::find(m_plugged.begin(), m_plugged.end(), device);
    if (it == m_plugged.end())
        return;
    m_plugged.erase(it);
    device->m_plugged = false;
    device->m_pending.clear();
    if (!device->m_reserved)
        release(device);
    notifyChange();
}

// Deferred, so that a device may be unplugged or checked in from inside its own data handler.
void FakeHidController::release(FakeHidDevice* device) {
    device->deleteLater();
}

} // namespace pinkeys
