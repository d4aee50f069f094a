#pragma once

#include "automation/RunThread.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace pinkeys {

class Clock;
class TForm1;

// Starts script runs over the list ListBox1: from the button btnRun (after a three-second countdown)
// and from the device's request to run a pin's script file. Each run is a RunThread of its own; several
// may go on at a time. The emergency stop ends every run at once, and so does the end of the event
// loop, which waits (bounded) until every run has let go of the keys and the button it held. GUI thread
// only; a child of the main window.
class ScriptRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int CountdownMs = 3000;
    // How long the end of the event loop waits for runs to let go of their input and end.
    static constexpr std::chrono::milliseconds ExitWait{1000};

    ScriptRunner(TForm1& form, Clock& clock, RunEnvironment environment);
    ~ScriptRunner() override;

    // Starts one run over the current lines of ListBox1. From the button (fromButton), the window takes
    // no input for a three-second countdown first while events go on being handled.
    void btnRunClick(bool fromButton);
    // The device asks for the script of a pin: at most one such request per calendar second is taken;
    // the pin's file AppDir() + n + ".txt" replaces the list and a run starts at once. A missing file is
    // logged; a file that cannot be read starts nothing. Throws nothing.
    void RunPinScript(int pinCode);
    // Stops every run before its next step (a countdown in progress starts none) and logs how many
    // were stopped; each run lets go of what it holds at once.
    void EmergencyStop();
    // Stops every run and waits up to `wait` until all have ended; true when they have.
    bool StopAll(std::chrono::milliseconds wait);
    // Runs started and not yet ended.
    int RunningCount() const;

private:
    struct ActiveRuns;
    void StartRun();
    int RequestStop();

    TForm1& form_;
    Clock& clock_;
    RunEnvironment environment_;
    RunLogHandOff log_;
    std::shared_ptr<ActiveRuns> active_;
    qint64 lastPcOpSecond_ = 0;
    // Raised by each emergency stop, so a countdown that was running then starts nothing.
    int stopGeneration_ = 0;
    int countdowns_ = 0;
    bool closing_ = false;
};

} // namespace pinkeys
