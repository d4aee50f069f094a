#pragma once

#include "automation/Automation.h"
#include "automation/ScriptRunner.h"
#include "device/DeviceLink.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeGlobalHotkey.h"
#include "platform/fake/FakeHidController.h"
#include "platform/fake/FakeInputInjector.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/fake/FakeThreadClock.h"
#include "platform/fake/ScriptedDialogs.h"
#include "ui/TForm1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

#include <memory>

namespace pinkeys {

// The real main window and device link with the automation as the tool wires it, over recording fakes:
// the GUI clock never waits, the runs' clock moves only by their own waits, input and program starts are
// recorded. The event log is kept as texts without time stamps.
struct AutomationRig {
    // Another injector factory replaces the recording one (whose record then stays empty); a desktop
    // hot key replaces the fake one (which then never fires) and must outlive the rig.
    explicit AutomationRig(std::shared_ptr<ThreadClock> runClock = std::make_shared<FakeThreadClock>(),
                           InputInjectorFactory injectors = {}, GlobalHotkey* desktopHotkey = nullptr)
        : form(true, clock), link(form, controller), threadClock(std::move(runClock)),
          launcher(std::make_shared<FakeProgramLauncher>(*threadClock)),
          runner(
              SetUpAutomation(form, link, desktopHotkey ? *desktopHotkey : hotkey, dialogs, clock,
                              {injectors ? injectors : input.factory(*threadClock), launcher, threadClock})) {
        QObject::connect(&form, &TForm1::lineLogged, &form, [this](const QString& line) {
            log << line.mid(line.indexOf(QStringLiteral(": ")) + 2);
        });
    }
    ~AutomationRig() { runner.StopAll(ScriptRunner::ExitWait); }

    // Handles events until no run is left (or five seconds have passed).
    bool finishRuns() {
        QElapsedTimer elapsed;
        elapsed.start();
        while (runner.RunningCount() > 0 && elapsed.elapsed() < 5000)
            QTest::qWait(1);
        QCoreApplication::processEvents();
        return runner.RunningCount() == 0;
    }

    FakeClock clock;
    TForm1 form;
    FakeHidController controller;
    DeviceLink link;
    ScriptedDialogs dialogs;
    FakeGlobalHotkey hotkey;
    InjectedInput input;
    std::shared_ptr<ThreadClock> threadClock;
    std::shared_ptr<FakeProgramLauncher> launcher;
    ScriptRunner& runner;
    QStringList log;
};

} // namespace pinkeys
