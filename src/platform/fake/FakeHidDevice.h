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
    FirmwareModel::Settings firmware;
};

// One simulated device of FakeHidController, run by a FirmwareModel. GUI thread only. Owned by the
// controller: it lives while it is plugged in or reserved.
class FakeHidDevice : public QObject, public HidDevice {
    Q_OBJECT
public:
    FakeHidDevice(FakeHidDeviceConfig config, QObject* parent);

    std::uint16_t vendorId() const override { return m_config.vendorId; }
    std::uint16_t productId() const override { return m_config.productId; }
    QString serialNumber() const override { return m_config.firmware.serial; }
    int inputReportLength() const override { return m_config.inputReportLength; }
    int outputReportLength() const override { return m_config.outputReportLength; }
    bool readWriteAccess() const override { return m_config.readWriteAccess; }
    void setDataHandler(DataHandler handler) override;
    // Records the report and feeds its command bytes to the model; 0 when unplugged or without access.
    int write(const std::uint8_t* buffer, int count) override;

    // Test side.
    FirmwareModel& model() { return m_model; }
    bool isPlugged() const { return m_plugged; }
    bool isReserved() const { return m_reserved; }
    bool hasReader() const;
    // Every report written, report-ID byte first, oldest first.
    const std::vector<QByteArray>& writtenReports() const { return m_written; }
    void clearWrittenReports() { m_written.clear(); }
    // Queues input reports as read from the device, report-ID byte first. They reach the data handler
    // later, one per event-loop turn; they are dropped while no reader runs.
    void inject(const QByteArray& report);
    void inject(const std::vector<QByteArray>& reports);
    void press(int pin) { inject(m_model.press(pin)); }
    void release(int pin) { inject(m_model.release(pin)); }
    int pendingReports() const { return static_cast<int>(m_pending.size()); }

private:
    friend class FakeHidController;
    void scheduleDelivery();
    void deliverOne();
    void stopReader();

    FakeHidDeviceConfig m_config;
    FirmwareModel m_model;
    DataHandler m_handler;
    std::deque<QByteArray> m_pending;
    std::vector<QByteArray> m_written;
    bool m_plugged = true;
    bool m_reserved = false;
    bool m_deliveryScheduled = false;
    bool m_delivering = false;
};

} // namespace pinkeys
