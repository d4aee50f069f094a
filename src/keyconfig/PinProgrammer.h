#pragma once

#include "device/DeviceSession.h"
#include "keyconfig/KeyConfigOutcome.h"
#include "keyconfig/KeyConfigSettings.h"

#include <optional>

namespace pinkeys {

class EventLog;
class PinSlots;

// Programs one pin from a settings snapshot, without any window: the encoder decides (encode), and
// program() carries the outcome out against a device: logs, sends, writes the pin's script file,
// stores the slot. GUI thread only; the session, the log and the slots must outlive it.
class PinProgrammer {
public:
    PinProgrammer(DeviceSession& session, EventLog& log, PinSlots& pinSlots);

    // What the settings ask for; pure.
    static KeyConfigOutcome encode(const KeyConfigSettings& settings);

    // Carries out an outcome whose message is empty, to a device (the current one when none is named),
    // in the outcome's order: the lines before the send, then its error is raised as it is (nothing
    // sent or stored), the send, the other lines, the script file AppDir() + scriptFile (FileError when
    // it cannot be written; the slot is not stored then), the slot.
    void program(const KeyConfigOutcome& outcome, std::optional<DeviceSession::Id> device = {});

private:
    DeviceSession& session_;
    EventLog& log_;
    PinSlots& pinSlots_;
};

} // namespace pinkeys
