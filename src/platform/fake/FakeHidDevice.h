#pragma once

#include "devsim/FirmwareModel.h"
#include "platform/HidController.h"

#include <QByteArray>
#include <QObject>

#include <deque>
#include <vector>

namespace pinkeys {

// What a simulated device announces.
struct FakeHidDeviceConfig {
    std::uint16_t vendorId = 0x5131;
    std::uint16_t productId = 0x2019;
    int inputReportLength = 65;
    int outputReportLength = 65;
    bool readWriteAccess = true;
    // What the device says it is reached through.
    QString path = QStringLiteral("/dev/hidraw-fake");
    FirmwareModel::Settings firmware;
};

// One simulated device of FakeHidController, run by a FirmwareModel. GUI thread only. Owned by the
// controller: it lives while it is plugged in or reserved.
class FakeHidDevice : public QObject, public HidDevice {
    Q_OBJECT
public:
    FakeHidDevice(FakeHidDeviceConfig config, QObject* parent);

    std::uint16_t vendorId() const override { return config_.vendorId; }
    std::uint16_t productId() const override { return config_.productId; }
    QString serialNumber() const override { return config_.firmware.serial; }
    QString path() const override { return config_.path; }
    int inputReportLength() const override { return config_.inputReportLength; }
    int outputReportLength() const override { return config_.outputReportLength; }
    bool readWriteAccess() const override { return config_.readWriteAccess; }
    void setDataHandler(DataHandler handler) override;
    // Records the report and feeds its command bytes to the model; 0 when unplugged or without access.
    int write(const std::uint8_t* buffer, int count) override;

    // Test side.
    FirmwareModel& model() { return model_; }
    bool isPlugged() const { return plugged_; }
    bool isReserved() const { return reserved_; }
    bool hasReader() const;
    // Every report written, report-ID byte first, oldest first.
    const std::vector<QByteArray>& writtenReports() const { return written_; }
    void clearWrittenReports() { written_.clear(); }
    // Queues input reports as read from the device, report-ID byte first. They reach the data handler
    // later, one per event-loop turn; they are dropped while no reader runs.
    void inject(const QByteArray& report);
    void inject(const std::vector<QByteArray>& reports);
    void press(int pin) { inject(model_.press(pin)); }
    void release(int pin) { inject(model_.release(pin)); }
    int pendingReports() const { return static_cast<int>(pending_.size()); }

private:
    friend class FakeHidController;
    void scheduleDelivery();
    void deliverOne();
    void stopReader();

    FakeHidDeviceConfig config_;
    FirmwareModel model_;
    DataHandler handler_;
    std::deque<QByteArray> pending_;
    std::vector<QByteArray> written_;
    bool plugged_ = true;
    bool reserved_ = false;
    bool deliveryScheduled_ = false;
    bool delivering_ = false;
};

} // namespace pinkeys
