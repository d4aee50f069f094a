#pragma once

#include "automation/RunLogHandOff.h"
#include "core/ScriptLines.h"
#include "platform/InputInjector.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace pinkeys {

class ProgramLauncher;
class ThreadClock;
struct ScriptStep;

// What every run needs from outside, shared by the runs, so that a run keeps it alive to its end.
struct RunEnvironment {
    InputInjectorFactory makeInjector;
    std::shared_ptr<ProgramLauncher> launcher;
    std::shared_ptr<ThreadClock> clock;
};

// One run of a script, performed by Execute() on the thread of the run (the script engine makes the
// thread and waits for its end). It gets its own copy of the script and performs the lines one after
// the other: program starts, key presses (held 20 ms, with the modifiers a character needs around the
// key), left clicks (held 10 ms), openings and waits, handing every log line to the GUI thread. Paths
// that an open step names are relative to appDir; a missing one is logged and nothing is opened. A stop
// request ends it before its next step and cuts short
// a hold or a wait; whatever ends the run, no key or button it pressed stays down.
class RunThread {
public:
    static constexpr std::chrono::milliseconds KeyHold{20};
    static constexpr std::chrono::milliseconds ClickHold{10};

    RunThread(RunEnvironment environment, RunLogHandOff log, std::stop_token stop, QString appDir);
    ~RunThread();

    // The script, shared with whoever gave it. Called once, before the start.
    void SetScript(const ScriptLines& lines);
    // The run itself, on the calling thread.
    void Execute();

private:
    class HeldInput;
    bool RunnerLog(const QString& text);
    // False when the run was stopped during the step.
    bool Perform(const ScriptStep& step, const QString& line, InputInjector* injector, HeldInput& held);
    bool PressKey(const ScriptStep& step, HeldInput& held);
    bool ClickAt(int x, int y, HeldInput& held);
    bool InputUnavailable();

    RunEnvironment environment_;
    RunLogHandOff log_;
    std::stop_token stop_;
    QString appDir_;
    ScriptLines script_;
    bool inputUnavailableLogged_ = false;
};

} // namespace pinkeys
