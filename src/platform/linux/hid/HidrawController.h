#pragma once

#include "platform/HidController.h"
#include "platform/linux/hid/HidrawDeviceList.h"
#include "platform/linux/hid/HidrawProbe.h"

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace pinkeys {

// The HID controller on Linux: lists the "hidraw" devices that udev knows, ordered by device node, and
// follows hot-plugging through a udev monitor (no polling). The list is rebuilt on every add or remove;
// a burst of events that arrives together gives one deviceChange. Make and use on the GUI thread.
class HidrawController : public HidController {
    Q_OBJECT
public:
    // Only the nodes of the device `openable` (vendor and product) are opened to be listed; every other
    // HID device is listed from what sysfs tells (see probeHidraw).
    explicit HidrawController(HidIds openable, QObject* parent = nullptr);
    ~HidrawController() override;

    void enumerate(const std::function<bool(HidDevice& device, int index)>& visit) override;
    HidDevice* checkOut(int index) override;
    void checkIn(HidDevice* device) override;
    bool settling() const override { return changeScheduled_; }

private:
    void startMonitor();
    void rebuild();
    void onMonitorReadable();
    void scheduleChange();
    void applyChange();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    HidIds openable_;
    HidrawDeviceList devices_;
    bool changeScheduled_ = false;
    bool rebuildNeeded_ = false;
};

} // namespace pinkeys
