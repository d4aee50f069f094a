#pragma once

#include "device/DeviceSession.h"
#include "keyconfig/KeyConfigOutcome.h"
#include "keyconfig/KeyConfigSettings.h"

#include <optional>

namespace pinkeys {

class EventLog;
class PinSlots;
class ProgrammedPins;

// Programs one pin from a settings snapshot, without any window: the encoder decides (encode), and
// program() carries the outcome out against a device: logs, sends, writes the pin's script file,
// stores the slot. GUI thread only; the session, the log and the slots must outlive it.
class PinProgrammer {
public:
    PinProgrammer(DeviceSession& session, EventLog& log, PinSlots& pinSlots);

    // What the settings ask for; pure.
    static KeyConfigOutcome encode(const KeyConfigSettings& settings);

    // How the report goes out: at once, or as a write of a batch (the session holds back other reports
    // to the device until the batch ends; DeviceSession::sendInBatch).
    enum class Write { Now, InBatch };

    // Carries out an outcome whose message is empty, to a device (the current one when none is named),
    // in the outcome's order: the lines before the send, then its error is raised as it is (nothing
    // sent or stored), the send (told to the record), the other lines, the script file AppDir() +
    // scriptFile (FileError when it cannot be written; the slot is not stored then), the slot.
    void program(const KeyConfigOutcome& outcome, std::optional<DeviceSession::Id> device = {},
                 Write write = Write::Now);

    // The record told of every configuration sent; none by default. It must outlive the programmer.
    void setRecord(ProgrammedPins* record) { record_ = record; }

private:
    DeviceSession& session_;
    EventLog& log_;
    PinSlots& pinSlots_;
    ProgrammedPins* record_ = nullptr;
};

} // namespace pinkeys
