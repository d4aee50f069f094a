#pragma once

#include "platform/HidController.h"
#include "platform/linux/hid/HidrawDeviceInfo.h"
#include "platform/linux/hid/HidrawFd.h"
#include "platform/linux/hid/HidrawReader.h"

#include <memory>

namespace pinkeys {

// One hidraw node as the controller lists it. GUI thread only; owned by HidrawDeviceList.
// The node is open only while the device is reserved (between open() and release()).
class HidrawDevice : public HidDevice {
public:
    explicit HidrawDevice(HidrawDeviceInfo info);
    ~HidrawDevice() override;

    std::uint16_t vendorId() const override { return info_.vendorId; }
    std::uint16_t productId() const override { return info_.productId; }
    QString serialNumber() const override { return info_.serialNumber; }
    QString path() const override { return info_.devnode; }
    int inputReportLength() const override { return info_.inputReportLength; }
    int outputReportLength() const override { return info_.outputReportLength; }
    bool readWriteAccess() const override { return info_.readWriteAccess; }
    void setDataHandler(DataHandler handler) override;
    int write(const std::uint8_t* buffer, int count) override;

    const HidrawDeviceInfo& info() const { return info_; }
    bool reserved() const { return reserved_; }
    bool pluggedIn() const { return pluggedIn_; }
    // Reserves the device and opens its node for reading and writing; when that fails the device stays
    // reserved without access.
    void reserve();
    // Stops the reader, closes the node and ends the reservation.
    void release();
    // The node is gone; a reader ends by itself on the hang-up.
    void markUnplugged() { pluggedIn_ = false; }

private:
    HidrawDeviceInfo info_;
    HidrawFd fd_;
    std::unique_ptr<HidrawReader> reader_;
    bool reserved_ = false;
    bool pluggedIn_ = true;
};

} // namespace pinkeys
