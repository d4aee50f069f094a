#pragma once

#include "automation/RunLogHandOff.h"
#include "automation/RunThread.h"
#include "core/ScriptLines.h"
#include "device/DeviceSession.h"

#include <QObject>
#include <QStringList>

#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace pinkeys {

class Clock;
class EventLog;
class GlobalHotkey;

// Runs scripts of desktop steps, without any window: each run is a RunThread on a thread of its own,
// several at a time, owned here and waited for before the engine goes (an end of the event loop stops
// them all first). Takes the device's requests to run a pin's script file (at most one start a second
// for each device; the file is read on the run's thread, never on the GUI thread), and the emergency
// stop, which ends every run before its next step and lets go of what it holds.
//
// Every line of the runs is written to the event log. GUI thread only; the log and the clock must
// outlive the engine.
class ScriptEngine : public QObject {
    Q_OBJECT
public:
    ScriptEngine(EventLog& log, Clock& clock, RunEnvironment environment, QObject* parent = nullptr);
    // Stops every run and waits for its thread.
    ~ScriptEngine() override;

    // Starts one run over `lines` now; logs "脚本线程启动...". Throws std::system_error when no thread
    // can be made (nothing runs then).
    void start(const ScriptLines& lines);

    // A run announced ahead of its start (a countdown): the emergency stop counts it as a run and
    // cancels it; so does the end of the event loop. hold() returns its ticket; startHeld() starts it
    // over `lines`, unless it was cancelled (false then); either way the ticket is used up.
    int hold();
    bool startHeld(int ticket, const ScriptLines& lines);
    // Gives up a held start without running it.
    void dropHeld(int ticket) { held_.erase(ticket); }

    // A pin's script kept elsewhere than in the pin's file (a profile applied to the device): where it
    // comes from, for the log, and its lines.
    struct PinScript {
        QString origin;
        QStringList lines;
    };
    // Finds a pin's script on the run's thread; none: the pin's file is run. May throw std::exception.
    using PinScriptLookup = std::function<std::optional<PinScript>()>;

    // The device asks for the script of a pin: at most one such request per calendar second and device
    // is taken; the pin's file AppDir() + n + ".txt" is read on the run's thread and, once read, shown
    // through pinScriptLoaded and run at once. A missing or unreadable file is logged with its reason.
    // With a lookup, the script it finds is run in place of the file (its origin logged in place of the
    // file's path).
    void runPinScript(int pinCode, std::optional<DeviceSession::Id> device = {}, PinScriptLookup lookup = {});

    // Stops every run before its next step (a held start starts none) and logs how many were stopped;
    // each run lets go of what it holds at once. Returns that number.
    int emergencyStop();
    // Stops every run and waits until each has ended and let go of its input; held starts are
    // cancelled. Used at the end of the event loop.
    void stopAll();
    // Runs started and not yet ended.
    int runningCount() const;

    // Pause pressed anywhere stops every run; a key that cannot be registered is logged.
    void useEmergencyStopKey(GlobalHotkey& hotkey);
    // Every device of the session that asks for a pin's script gets it run (runPinScript).
    void runRequestsOf(DeviceSession& session);

signals:
    // A pin's script file was read for a run that starts now (the window shows its lines; they are
    // shared with the run, not copied).
    void pinScriptLoaded(std::optional<pinkeys::SessionDevice::Id> device, int pinCode,
                         const pinkeys::ScriptLines& lines);
    // A run has ended (finished, stopped or failed) and its thread is joined; runningCount() tells how
    // many go on.
    void runEnded();

private:
    struct Run;
    void launch(std::function<void(Run& run)> body);
    void reap();
    int requestStop();

    EventLog& log_;
    Clock& clock_;
    RunEnvironment environment_;
    RunLogHandOff handOff_;
    std::vector<std::unique_ptr<Run>> runs_;
    std::set<int> held_;
    int lastTicket_ = 0;
    // The calendar second of the last request taken, per device (none: no device named).
    std::map<std::optional<DeviceSession::Id>, qint64> lastRequestSecond_;
    bool closing_ = false;
};

} // namespace pinkeys
