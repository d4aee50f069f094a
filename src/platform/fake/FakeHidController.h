#pragma once

#include "platform/HidController.h"
#include "platform/fake/FakeHidDevice.h"

#include <vector>

namespace pinkeys {

// An in-process HID controller whose devices are firmware models. GUI thread only.
// deviceChange is queued: once after construction and once per plug or unplug.
class FakeHidController : public HidController {
    Q_OBJECT
public:
    explicit FakeHidController(QObject* parent = nullptr);
    ~FakeHidController() override;

    void enumerate(const std::function<bool(HidDevice& device, int index)>& visit) override;
    HidDevice* checkOut(int index) override;
    void checkIn(HidDevice* device) override;

    // Plugs in a new device at the end of the list. The pointer stays valid while the device is
    // plugged in or reserved.
    FakeHidDevice* plug(const FakeHidDeviceConfig& config = {});
    // Plugs in a new device at `position` of the list (as a device that gets a lower hidraw number).
    FakeHidDevice* plugAt(int position, const FakeHidDeviceConfig& config = {});
    // Unplugs a device; an unreserved one is deleted soon after, a reserved one at its check-in.
    void unplug(FakeHidDevice* device);
    // Plugged-in devices in list order.
    const std::vector<FakeHidDevice*>& devices() const { return plugged_; }

private:
    void notifyChange();
    void release(FakeHidDevice* device);

    std::vector<FakeHidDevice*> plugged_;
};

} // namespace pinkeys
