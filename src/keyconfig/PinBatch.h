#pragma once

#include "device/DeviceSession.h"
#include "keyconfig/PinSlots.h"

#include <QObject>

#include <optional>

namespace pinkeys {

class Clock;
class EventLog;
class ProgrammedPins;

// Sends the filled pin slots again in slot order to one device, with a pause after each write, while
// the GUI thread keeps handling events. The batch sends the slots as they were when it started, to the
// device that was current then; the session holds back every other report to that device until the
// pause after the last batch write is over. GUI thread only; the session, log, slots and clock must
// outlive the batch.
class PinBatch : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseMs = 300;

    PinBatch(DeviceSession& session, EventLog& log, const PinSlots& pinSlots, Clock& clock,
             QObject* parent = nullptr);
    // A batch cut short lets the held reports go.
    ~PinBatch() override;

    // Starts a batch to a device (the current one when none is named); does nothing while one runs or
    // when there is no such device.
    void start(std::optional<DeviceSession::Id> device = {});
    bool running() const { return running_; }
    // The record told of every batch write; none by default. It must outlive the batch.
    void setRecord(ProgrammedPins* record) { record_ = record; }

signals:
    void runningChanged(bool running);
    // After each batch write: slot position (0 to 9) of the pin just sent.
    void pinSent(int position);

private:
    void sendFrom(int position);
    void finish();

    DeviceSession& session_;
    EventLog& log_;
    const PinSlots& pinSlots_;
    Clock& clock_;
    ProgrammedPins* record_ = nullptr;
    PinSlots::Table batch_{};
    DeviceSession::Id device_ = 0;
    bool running_ = false;
};

} // namespace pinkeys
