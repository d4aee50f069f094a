#pragma once

#include "device/CommandTemplates.h"
#include "device/DecodedInputReport.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace pinkeys {

class EventLog;
class HidController;
class HidDevice;

// A device of the tool (vendor 0x5131, product 0x2019, an output report of at least 64 bytes) as the
// session lists it. The id stays the same while the device stays plugged in; ids are never reused.
struct SessionDevice {
    using Id = std::uint64_t;

    Id id = 0;
    // The node (/dev/hidrawN) or simulator socket the device is reached through.
    QString path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // Empty when the device has none.
    QString serial;
    // Report-ID byte included.
    int inputReportLength = 0;
    int outputReportLength = 0;
    // The device could be opened for reading and writing; without it nothing is read or written.
    bool access = false;
    // Known once the device has answered an identity request.
    BoardVariant board = BoardVariant::Unknown;
};

// The devices of the tool and the talk with them, without any window: keeps the list in step with the
// plugged-in devices, reads every listed device it may (each with its own reader, kept through list
// rebuilds), writes output reports through one ordered writer per device, asks each new device for its
// identity, and turns every input report into log lines and typed signals, each tagged with the device
// that sent it. One device is the current one: the target of the writes that name none.
//
// Every log line of the device talk is written to the event log here, once. GUI thread only; the
// controller and the log must outlive the session, which hands every device it reserved back to the
// controller when it ends.
class DeviceSession : public QObject {
    Q_OBJECT
public:
    using Id = SessionDevice::Id;

    // uiIsChinese false writes the English forms of the texts that the English build has.
    DeviceSession(HidController& controller, EventLog& log, bool uiIsChinese = true,
                  QObject* parent = nullptr);
    ~DeviceSession() override;

    // The listed devices, in the controller's order.
    const std::vector<SessionDevice>& devices() const { return devices_; }
    const SessionDevice* find(Id id) const;
    // The index of the current device in devices(), -1 when there is none.
    int currentIndex() const { return current_; }
    const SessionDevice* current() const;
    bool uiIsChinese() const { return uiIsChinese_; }

    // Whether rebuild() asks the current device for its identity (the default); a face that only looks
    // (the command line) writes nothing it was not asked for.
    void setIdentifyOnRebuild(bool identify) { identifyOnRebuild_ = identify; }

    // Makes the listed device at `index` the current one and logs its identifiers (unless the device
    // could not be reserved); an index out of range changes nothing and logs nothing.
    void select(int index);
    // Asks a device (the current one when none is named) for its identity (command 0x22); signals
    // identityRequested first.
    void requestIdentity(std::optional<Id> device = {});

    // Writes one 64-byte output report (length <= 64, the rest sent as 0), report-ID byte 0 first, to a
    // device (the current one when none is named); silent when there is none. Logs the write in product
    // mode. While a batch runs on that device, the report is held back and written when the batch ends,
    // unless the device has gone by then.
    void send(const std::uint8_t* bytes, int length, std::optional<Id> device = {});
    void send(const OutputReport& report, std::optional<Id> device = {}) {
        send(report.data(), static_cast<int>(report.size()), device);
    }

    // The writes of a batch of reports with pauses between them: sendInBatch writes to the device at
    // once and holds back every other report to it until endBatch, called once the pause after the
    // last batch write is over, writes the held ones in the order they were asked for.
    void sendInBatch(Id device, const std::uint8_t* bytes, int length);
    void endBatch(Id device);

    // The list rebuild on every change of the set of HID devices: logs each device found, keeps the
    // readers of those that stay, reads the new ones, makes the first entry current, and asks for the
    // identity when a device was found.
    void rebuild();

    // One input report of a listed device, as its reader hands it over: reportId is the first byte
    // read, `data` the `count` bytes after it (null or a negative count is taken as no data); any
    // content is safe.
    void handleInputReport(Id device, std::uint8_t reportId, const std::uint8_t* data, int count);

signals:
    // The list was rebuilt; devices() and currentIndex() tell the new state.
    void devicesChanged();
    // The current device changed by select().
    void currentChanged(int index);
    void identityRequested(pinkeys::SessionDevice::Id device);
    void identityReceived(pinkeys::SessionDevice::Id device, const pinkeys::DeviceIdentity& identity);
    // A pin pressed or released; pins count from 1.
    void pinEvent(pinkeys::SessionDevice::Id device, int pin, bool pressed);
    void infraredKey(pinkeys::SessionDevice::Id device, const pinkeys::InfraredKey& key);
    // The code of an infrared remote's key learnt by the device (code 0x29), as two hex digits.
    void infraredCode(pinkeys::SessionDevice::Id device, const QString& code);
    void deviceLogText(pinkeys::SessionDevice::Id device, const QString& text);
    // The device asks the tool to run the script of a pin (code 0x24).
    void scriptRequested(pinkeys::SessionDevice::Id device, int pinCode);
    // An acknowledgement of a command (0x10 pin configuration, 0x11 read key, 0x1E delays, 0x21 VID/PID,
    // 0x27 clear configuration).
    void commandAnswered(pinkeys::SessionDevice::Id device, int code);
    // Every input report, as decoded, after its log lines were written. The window applies it.
    void reportDecoded(pinkeys::SessionDevice::Id device, const pinkeys::DecodedInputReport& report);

private:
    // The ordered writer of one device: while a batch runs on it, the reports asked for wait here.
    struct Writer {
        struct HeldReport {
            std::array<std::uint8_t, 64> bytes;
            int length;
        };
        bool batchRunning = false;
        std::deque<HeldReport> held;
    };

    int indexOf(Id id) const;
    void checkInAll();
    void read(HidDevice& device, Id id);
    void write(Id id, const std::uint8_t* bytes, int length);
    std::optional<Id> target(std::optional<Id> device) const;

    HidController& controller_;
    EventLog& log_;
    bool uiIsChinese_;
    std::vector<SessionDevice> devices_;
    // The reserved device object of each listed device, in list order (null when the reservation
    // failed).
    std::vector<HidDevice*> objects_;
    std::map<Id, Writer> writers_;
    // The ids of the device objects listed at the last rebuild: the controller keeps the object of a
    // device that stays plugged in, so a device listed again keeps its id.
    std::map<const HidDevice*, Id> knownIds_;
    Id lastId_ = 0;
    int current_ = -1;
    bool accessDeniedLogged_ = false;
    bool identifyOnRebuild_ = true;
};

} // namespace pinkeys
