#pragma once

#include "platform/linux/wayland/VirtualInputDevices.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

struct libevdev_uinput;

namespace pinkeys {

// The position of the absolute range that libinput turns back into the desktop pixel: (0, 0) is the top
// left corner of the primary screen; positions outside the desktop go to its nearest edge. Pure.
QPoint AbsolutePosition(QPoint pixel, const PointerArea& area, int absMax);

// A virtual keyboard (every key code below 256) and a separate absolute pointer (ABS_X and ABS_Y from 0
// to AbsMax, the left button, no touch properties, so that libinput takes it for an absolute mouse that
// the compositor maps onto the whole desktop), made through /dev/uinput with libevdev. Every event is
// stamped with the monotonic clock and followed by a SYN_REPORT; the events of one call go out in one
// write. Shared by the runs of the process: any thread may send; the devices go when the last owner
// lets go of them, after letting go of every key and the button they still hold.
class UinputDevices : public VirtualInputDevices {
public:
    static constexpr int AbsMax = 32767;
    static constexpr const char* KeyboardName = "pinkeys virtual keyboard";
    static constexpr const char* PointerName = "pinkeys virtual pointer";

    // Opens /dev/uinput twice and makes both devices; null with `error` set when it cannot.
    static std::shared_ptr<UinputDevices> create(QString* error);
    ~UinputDevices() override;
    UinputDevices(const UinputDevices&) = delete;
    UinputDevices& operator=(const UinputDevices&) = delete;

    // Key presses (true) and releases (false) of Linux key codes, in order.
    void sendKeys(const std::vector<std::pair<unsigned, bool>>& keys) override;
    // Moves the pointer to a position of the absolute range.
    void movePointer(QPoint absolute);
    void movePointerTo(QPoint pixel, const PointerArea& area) override;
    void setLeftButton(bool down) override;

private:
    UinputDevices(libevdev_uinput* keyboard, libevdev_uinput* pointer);
    void releaseAll();

    libevdev_uinput* keyboard_;
    libevdev_uinput* pointer_;
    std::mutex mutex_;
    // How often each key is down through these devices, and the button.
    std::vector<int> keysDown_;
    bool buttonDown_ = false;
};

} // namespace pinkeys
