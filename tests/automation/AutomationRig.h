#pragma once

#include "automation/ScriptEngine.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeGlobalHotkey.h"
#include "platform/fake/FakeHidController.h"
#include "platform/fake/FakeInputInjector.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/fake/FakeThreadClock.h"
#include "platform/fake/ScriptedDialogs.h"
#include "ui/DeviceListBinding.h"
#include "ui/ScriptEditorBinding.h"
#include "ui/ScriptList.h"
#include "ui/TForm1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <memory>

namespace pinkeys {

// The real main window over the device session and the script engine, wired as the tool wires them,
// over recording fakes: the GUI clock never waits, the runs' clock moves only by their own waits, input
// and program starts are recorded. The event log is kept as texts without time stamps.
struct AutomationRig {
    // Another injector factory replaces the recording one (whose record then stays empty); a desktop
    // hot key replaces the fake one (which then never fires) and must outlive the rig.
    explicit AutomationRig(std::shared_ptr<ThreadClock> runClock = std::make_shared<FakeThreadClock>(),
                           InputInjectorFactory injectors = {}, GlobalHotkey* desktopHotkey = nullptr)
        : eventLog(clock), form(true, eventLog), session(controller, eventLog), deviceList(form, session),
          threadClock(std::move(runClock)), launcher(std::make_shared<FakeProgramLauncher>(*threadClock)),
          engine(eventLog, clock,
                 {injectors ? injectors : input.factory(*threadClock), launcher, threadClock}),
          editor(form, engine, dialogs, clock) {
        engine.runRequestsOf(session);
        engine.useEmergencyStopKey(desktopHotkey ? *desktopHotkey : hotkey);
        QObject::connect(&form, &TForm1::lineLogged, &form, [this](const QString& line) {
            log << line.mid(line.indexOf(QStringLiteral(": ")) + 2);
        });
    }
    ~AutomationRig() { engine.stopAll(); }

    // Handles events until a load of "文件加载" has shown its lines or raised its error (or five seconds
    // have passed).
    bool finishLoading() {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!form.btnload->isEnabled() && elapsed.elapsed() < 5000)
            QTest::qWait(1);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return form.btnload->isEnabled();
    }

    // Handles events until no run is left (or five seconds have passed).
    bool finishRuns() {
        QElapsedTimer elapsed;
        elapsed.start();
        while (engine.runningCount() > 0 && elapsed.elapsed() < 5000)
            QTest::qWait(1);
        QCoreApplication::processEvents();
        return engine.runningCount() == 0;
    }

    FakeClock clock;
    EventLog eventLog;
    TForm1 form;
    FakeHidController controller;
    DeviceSession session;
    DeviceListBinding deviceList;
    ScriptedDialogs dialogs;
    FakeGlobalHotkey hotkey;
    InjectedInput input;
    std::shared_ptr<ThreadClock> threadClock;
    std::shared_ptr<FakeProgramLauncher> launcher;
    ScriptEngine engine;
    ScriptEditorBinding editor;
    QStringList log;
};

} // namespace pinkeys
