#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace pinkeys {

// One HID device as the controller lists it. Objects belong to the controller.
class HidDevice {
public:
    // reportId is the first byte read; data points at the bytes after it, count = bytes read - 1.
    using DataHandler =
        std::function<void(HidDevice& device, std::uint8_t reportId, const std::uint8_t* data, int count)>;

    virtual ~HidDevice() = default;
    virtual std::uint16_t vendorId() const = 0;
    virtual std::uint16_t productId() const = 0;
    // The USB serial number; empty when the device has none.
    virtual QString serialNumber() const = 0;
    // What the device is reached through: its /dev node, or the simulator's socket.
    virtual QString path() const = 0;
    // Report sizes in bytes, report-ID byte included.
    virtual int inputReportLength() const = 0;
    virtual int outputReportLength() const = 0;
    // True when the device could be opened for reading and writing.
    virtual bool readWriteAccess() const = 0;
    // A handler starts a reader for a plugged-in, reserved device with read/write access; an empty one
    // stops it. The handler runs on the GUI thread, one report at a time, and the reader waits until it
    // has returned before it reads again. An exception the handler throws reaches the application's
    // event loop (its error box), and the reader goes on with the next report. The read buffer is
    // zeroed before each read.
    virtual void setDataHandler(DataHandler handler) = 0;
    // One synchronous write of `count` bytes, report-ID byte first. Returns the bytes written, 0 on failure.
    virtual int write(const std::uint8_t* buffer, int count) = 0;
};

// The list of plugged-in HID devices. Every call and signal is on the GUI thread.
class HidController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HidController() override = default;
    // Calls visit(device, index) for each plugged-in HID device, in the controller's order, while visit
    // returns true.
    virtual void enumerate(const std::function<bool(HidDevice& device, int index)>& visit) = 0;
    // Reserves the device at `index` for the caller; nullptr when out of range or already reserved.
    virtual HidDevice* checkOut(int index) = 0;
    // Frees a reserved device: stops its reader and hands it back. A device unplugged while reserved
    // stays valid until it is checked in.
    virtual void checkIn(HidDevice* device) = 0;
    // True while the list is about to change: a deviceChange is on its way, or devices that were found
    // are still being asked who they are. A program that looks once (the command line) waits for false.
    virtual bool settling() const { return false; }

signals:
    // Raised once soon after the controller is made (also with no device), and after every change of
    // the set of connected HID devices.
    void deviceChange();
};

} // namespace pinkeys
