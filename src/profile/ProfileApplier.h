#pragma once

#include "device/DeviceSession.h"
#include "keyconfig/KeyConfigOutcome.h"
#include "profile/Profile.h"

#include <QObject>

#include <vector>

namespace pinkeys {

class Clock;
class PinProgrammer;

// Writes a checked profile's pins into one device, in pin order, with the batch's pause after each
// write (PinBatch::PauseMs); the session holds back every other report to that device meanwhile. Each
// pin goes through the programmer as a click on Button1 would: log lines, the pin's script file, the
// pin slot, the record. GUI thread only; the programmer, session and clock must outlive it.
class ProfileApplier : public QObject {
    Q_OBJECT
public:
    ProfileApplier(PinProgrammer& programmer, DeviceSession& session, Clock& clock, QObject* parent = nullptr);
    ~ProfileApplier() override;

    // The configuration of each pin of the profile, in its order. Pure.
    static std::vector<KeyConfigOutcome> plan(const Profile& profile);

    // Starts writing; does nothing while a write runs. `finished` follows, also for an empty profile.
    void start(const Profile& profile, DeviceSession::Id device);
    bool running() const { return running_; }

signals:
    void runningChanged(bool running);
    // After the write of a pin: how many of how many pins went out, and the pin's number.
    void pinWritten(int done, int total, int pin);
    // The pause after the last write is over, or a pin could not be programmed (`error` says why; the
    // pins after it were not sent).
    void finished(bool ok, const QString& error);

private:
    void writeFrom(std::size_t index);
    void finish(bool ok, const QString& error);

    PinProgrammer& programmer_;
    DeviceSession& session_;
    Clock& clock_;
    std::vector<KeyConfigOutcome> plan_;
    DeviceSession::Id device_ = 0;
    bool running_ = false;
};

} // namespace pinkeys
