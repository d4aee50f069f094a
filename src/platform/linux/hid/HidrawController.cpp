/*
 * Lists the hidraw devices known to udev and keeps that list current. A plug event makes the
 * monitor's socket readable; onMonitorReadable() drains it and notes whether a rescan is due, and
 * scheduleChange() queues applyChange(), which rebuilds the list and then signals. Each rebuild is
 * a full scan handed to devices_, whose positions are the indexes that enumerate() and checkOut()
 * use. Without udev the list is empty, and without a monitor it stays as first scanned.
 */
#include "platform/linux/hid/HidrawController.h"

#include "platform/linux/hid/HidrawProbe.h"

#include <QDebug>
#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

namespace pinkeys {

HidrawController::HidrawController(HidIds openable, QObject* parent)
    : HidController(parent), udev_(udev_new()), openable_(openable) {
    if (udev_ == nullptr) {
        qWarning("pinkeys: udev is not available; no HID device can be listed");
    }
    // The monitor starts before the first scan so that no plug event falls between the two.
    startMonitor();
    rebuild();
    // The list is filled by now, but the signal waits for the event loop, so listeners connected
    // after construction receive it.
    scheduleChange();
}

HidrawController::~HidrawController() {
    // The notifier has no parent, so it must be deleted by hand, and before the monitor, whose
    // descriptor it watches.
    delete notifier_;
    if (monitor_ != nullptr) {
        udev_monitor_unref(monitor_);
    }
    if (udev_ != nullptr) {
        udev_unref(udev_);
    }
}

void HidrawController::enumerate(const std::function<bool(HidDevice& device, int index)>& visit) {
    for (int i = 0; i < devices_.size(); ++i) {
        if (!visit(devices_.at(i), i)) {
            break;
        }
    }
}

HidDevice* HidrawController::checkOut(int index) {
    return devices_.checkOut(index);
}

void HidrawController::checkIn(HidDevice* device) {
    devices_.checkIn(device);
}

void HidrawController::startMonitor() {
    if (udev_ == nullptr) {
        return;
    }
    // The "udev" source reports a device after the udev rules have run, when its node and access
    // rights are set up; "kernel" events come earlier.
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        qWarning("pinkeys: no udev monitor; plugging devices in or out will not update the list");
        if (monitor_ != nullptr) {
            udev_monitor_unref(monitor_);
            // Null keeps the destructor from releasing the monitor a second time.
            monitor_ = nullptr;
        }
        return;
    }
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &HidrawController::onMonitorReadable);
}

void HidrawController::onMonitorReadable() {
    // The monitor socket is non-blocking: take every event that is waiting. Readable without an event
    // means a receive error such as an overrun, where events may have been lost: rescan to be sure.
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (device == nullptr) {
        rebuildNeeded_ = true;
    }
    for (; device != nullptr; device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        // Other actions, such as "change", leave the set of devices as it is and cause no rescan.
        if (action != nullptr && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0)) {
            rebuildNeeded_ = true;
        }
        udev_device_unref(device);
    }
    if (rebuildNeeded_) {
        scheduleChange();
    }
}

// Coalesces the events of one burst into one rebuild and one signal, without a timer.
void HidrawController::scheduleChange() {
    if (changeScheduled_) {
        return;
    }
    changeScheduled_ = true;
    QMetaObject::invokeMethod(this, &HidrawController::applyChange, Qt::QueuedConnection);
}

void HidrawController::applyChange() {
    // Both flags are cleared before the work they stand for, so that an event noticed during the
    // rebuild or in a slot queues another pass and is not lost.
    changeScheduled_ = false;
    if (rebuildNeeded_) {
        rebuildNeeded_ = false;
        rebuild();
    }
    emit deviceChange();
}

void HidrawController::rebuild() {
    std::vector<HidrawDeviceInfo> found;
    if (udev_ != nullptr) {
        udev_enumerate* scan = udev_enumerate_new(udev_);
        if (scan != nullptr && udev_enumerate_add_match_subsystem(scan, "hidraw") >= 0 &&
            udev_enumerate_scan_devices(scan) >= 0) {
            udev_list_entry* entry = nullptr;
            udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(scan)) {
                // Null when the device has vanished since the scan; it is then left out.
                udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
                if (device != nullptr) {
                    found.push_back(probeHidraw(device, openable_));
                    udev_device_unref(device);
                }
            }
        }
        if (scan != nullptr) {
            // The list entries belong to the scan, so it is released only after the loop.
            udev_enumerate_unref(scan);
        }
    }
    // Runs after a failed scan too, which hands over an empty list.
    devices_.update(std::move(found));
}

} // namespace pinkeys
