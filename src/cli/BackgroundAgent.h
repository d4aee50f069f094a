#pragma once

#include "automation/ScriptEngine.h"
#include "device/DeviceMaintenance.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pinkeys {

class Clock;
class GlobalHotkey;
class HidController;

// The tool without a window (`pinkeys agent`): reads every device of the controller, runs the script a
// pin's PC-operation request asks for, and stops every run on the emergency stop. A device whose serial
// has an applied profile runs that profile's script for the pin; any other device, or a pin the
// profile gives no script, runs the pin's file in the app folder as the window does. Every line goes to
// log(). GUI thread; the controller and the clock must outlive the agent.
class BackgroundAgent : public QObject {
    Q_OBJECT
public:
    // The script the profile applied to the device `serial` gives pin `pinCode`; none when there is no
    // such profile or script. Called on the run's thread; may throw std::exception (the run reports it).
    using ProfileScripts = std::function<std::optional<ScriptEngine::PinScript>(const QString& serial, int pinCode)>;

    // uiIsChinese false writes the English forms of the device texts that have one (see DeviceSession).
    BackgroundAgent(HidController& controller, Clock& clock, RunEnvironment environment,
                    ProfileScripts profileScripts = {}, bool uiIsChinese = true, QObject* parent = nullptr);
    // Stops every run and waits for it, then lets go of every device.
    ~BackgroundAgent() override;

    EventLog& log() { return log_; }
    DeviceSession& session() { return session_; }
    DeviceMaintenance& maintenance() { return maintenance_; }
    ScriptEngine& engine() { return engine_; }

    // The scripts of the record of programmed pins (PinRecordStore) in `folder` (empty: the default
    // one): a pin the record holds as a PC operation runs the record's lines, named by the record's
    // file and the pin. A record that cannot be read throws, unless it still gives the pin its script.
    static ProfileScripts RecordedScripts(const QString& folder = {});

    // Pause stops every run; a key that cannot be grabbed is logged, and the stop stays reachable
    // through `pinkeys stop`.
    void useEmergencyStopKey(GlobalHotkey& hotkey);

private:
    void runScriptOf(DeviceSession::Id device, int pinCode);

    EventLog log_;
    DeviceSession session_;
    DeviceMaintenance maintenance_;
    ScriptEngine engine_;
    ProfileScripts profileScripts_;
};

} // namespace pinkeys
