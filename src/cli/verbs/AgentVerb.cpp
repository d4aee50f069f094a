// pinkeys agent: the tool without a window, running the pin scripts of every device.
#include "cli/BackgroundAgent.h"
#include "cli/CommandLine.h"
#include "cli/DeviceOwner.h"
#include "cli/ExitCode.h"
#include "cli/HandOverServer.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"
#include "core/LogLine.h"
#include "i18n/UiLanguage.h"
#include "keyconfig/PinProgrammer.h"
#include "keyconfig/PinSlots.h"
#include "platform/AppPaths.h"
#include "platform/GlobalHotkey.h"
#include "platform/HidController.h"
#include "platform/InstanceGuard.h"
#include "platform/linux/system/QuitOnSignals.h"
#include "platform/linux/system/SystemClock.h"
#include "profile/PinRecordStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <memory>

namespace pinkeys {
namespace {

QString Refusal(const InstanceGuard::Holder& holder) {
    const QString process = holder.pid > 0 ? QStringLiteral(" (process %1)").arg(holder.pid) : QString();
    if (holder.role == QLatin1String("agent"))
        return QStringLiteral("the background agent runs already%1; only one runs at a time").arg(process);
    if (holder.role == QLatin1String("window"))
        return QStringLiteral("the pinkeys window runs%1 and owns the devices; close it first").arg(process);
    return QStringLiteral("pinkeys runs already%1").arg(process);
}

// The language of the log: the locale's, as the window's; true for Chinese.
bool InstallLogLanguage() {
    const UiLanguage language = UiLanguageFromEnvironment();
    QString error;
    if (!InstallUiLanguage(*QCoreApplication::instance(), language, &error))
        std::fprintf(stderr, "pinkeys agent: %s\n", error.toLocal8Bit().constData());
    return InstalledUiLanguage() == UiLanguage::Chinese;
}

int Run(VerbCall& call) {
    QCommandLineParser parser;
    if (!call.parse(parser, {}))
        return ExitUsage;
    if (!parser.positionalArguments().isEmpty())
        return call.usageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    const CommandLineSetup& setup = call.setup();
    // SIGTERM (systemctl stop, kill), SIGINT and SIGHUP end the event loop; what follows exec() lets go
    // of everything: runs stop and release their keys, devices and the lock are given back.
    const QuitOnSignals quitOnSignals({SIGTERM, SIGINT, SIGHUP});
    const std::unique_ptr<InstanceGuard> guard = setup.makeInstanceGuard(QStringLiteral("agent"));
    if (!guard->acquire(setup.instanceLockName)) {
        call.printError(Refusal(guard->holder()));
        return ExitFailed;
    }
    if (call.options().appDir.isEmpty() && setup.setUpAppDir)
        setup.setUpAppDir();

    SystemClock clock;
    const std::unique_ptr<HidController> controller = setup.makeController(call.options().devsim);
    const bool chinese = InstallLogLanguage();
    // What becomes of the injection at runs (a portal session) is told on the runs' threads, into a log
    // that outlives the agent's runs.
    EventLog injectionLog(clock);
    QString injectionLine;
    BackgroundAgent agent(
        *controller, clock,
        setup.makeRunEnvironment(call.options().inputBackend, &injectionLine, injectionLog.queuedWriter()),
        BackgroundAgent::RecordedScripts(), chinese);
    // Under systemd the journal stamps every line (JOURNAL_STREAM is set); elsewhere the line carries
    // the log's own time.
    const bool journal = !qEnvironmentVariableIsEmpty("JOURNAL_STREAM");
    const auto print = [journal](const LogRecord& record) {
        const QString line = journal ? record.text : FormatLogLine(record.time, record.text);
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
    QObject::connect(&agent.log(), &EventLog::recorded, &agent, print);
    QObject::connect(&injectionLog, &EventLog::recorded, &agent, print);
    agent.log().write(QStringLiteral("pinkeys agent %1: scripts from %2")
                          .arg(QString::number(QCoreApplication::applicationPid()), AppDir()));
    agent.log().write(injectionLine);

    // Pause as the emergency stop on a desktop (the X display's grab, or the portal's global shortcut on
    // Wayland); `pinkeys stop` everywhere.
    std::unique_ptr<GlobalHotkey> hotkey;
    const bool desktop =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (desktop && setup.makeHotkey) {
        hotkey = setup.makeHotkey();
        agent.useEmergencyStopKey(*hotkey);
    } else {
        agent.log().write(QStringLiteral("no desktop: Pause does not stop scripts; `pinkeys stop` does"));
    }

    // `pinkeys set` and `apply` handed to the agent program pins and keep the record as the window does.
    PinSlots pinSlots;
    PinRecordStore pinRecord;
    PinProgrammer programmer(agent.session(), agent.log(), pinSlots);
    programmer.setRecord(&pinRecord);
    QObject::connect(&pinRecord, &PinRecordStore::writeFailed, &agent, [&agent](const QString& error) {
        agent.log().write(QStringLiteral("cannot keep the record of programmed pins: %1").arg(error));
    });

    DeviceOwner owner;
    owner.kind = QStringLiteral("agent");
    owner.controller = controller.get();
    owner.session = &agent.session();
    owner.log = &agent.log();
    owner.maintenance = &agent.maintenance();
    owner.engine = &agent.engine();
    owner.programmer = &programmer;
    owner.pinRecord = &pinRecord;
    owner.clock = &clock;
    HandOverServer handOver(*guard, owner);

    QCoreApplication::exec();
    agent.log().write(QStringLiteral("pinkeys agent ends"));
    return ExitDone;
}

} // namespace

const Verb AgentVerb{
    "agent", "Run the pin scripts of every device in the background, without a window.",
    "agent\n"
    "\n"
    "Runs without a window until it is stopped (SIGTERM, Ctrl+C, systemctl --user stop\n"
    "pinkeys-agent.service): opens every device and, when a pin set to a PC operation fires, runs\n"
    "its script: the script the record of programmed pins ($XDG_STATE_HOME/pinkeys/devices) holds for\n"
    "that device's pin, else the pin's file in the app folder, as the window does. Pause (on an X\n"
    "display) and `pinkeys stop` stop every running script. Every log line goes to standard error.\n"
    "Takes the single-instance lock of the window: while the agent runs, commands hand their work to\n"
    "it, and neither the window nor a second agent starts. Exit code 1 when the lock is held.\n",
    Run, nullptr};

} // namespace pinkeys
