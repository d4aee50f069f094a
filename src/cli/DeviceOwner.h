#pragma once

#include <QString>

#include <functional>

namespace pinkeys {

class Clock;
class DeviceMaintenance;
class DeviceSession;
class EventLog;
class HidController;
class PinProgrammer;
class PinRecordStore;
class ScriptEngine;

// What the owner of the devices lends to the verbs it serves: the running window, the agent, or the
// command itself when no tool runs. Objects are not owned and live as long as the owner; a member the
// owner does not have stays null. GUI thread of the owner.
struct DeviceOwner {
    // Who serves, as the answers name it: "window", "agent" or "command".
    QString kind;
    // The session's current device is one the user picked (the window's device list): a request that
    // names no device means it. Otherwise such a request needs the only device.
    bool userPicksCurrent = false;
    HidController* controller = nullptr;
    DeviceSession* session = nullptr;
    EventLog* log = nullptr;
    DeviceMaintenance* maintenance = nullptr;
    ScriptEngine* engine = nullptr;
    // Pin programming (keeping the record of programmed pins), the record, and the clock of the
    // batch's pauses.
    PinProgrammer* programmer = nullptr;
    PinRecordStore* pinRecord = nullptr;
    Clock* clock = nullptr;
    // The window's F9: asks the current device for its identity the way the window does (and shows
    // it). Empty: the session's requestIdentity() of the current device.
    std::function<void()> identifyCurrent;
    // Makes sure the emergency stop key (Pause) stops the engine's runs; empty when it does already.
    std::function<void()> armEmergencyStop;
};

} // namespace pinkeys
