#pragma once

#include "automation/RunThread.h"
#include "cli/DoctorProbe.h"
#include "platform/linux/wayland/InputBackend.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pinkeys {

class GlobalHotkey;
class HidController;
class InstanceGuard;

// What the composition root chooses for the command line.
struct CommandLineSetup {
    // The running tool's hand-over socket: the abstract name its instance guard listens under.
    QByteArray ownerSocketName;
    // The user the running tool must run as to be asked (-1: this process's user).
    qint64 ownerUserId = -1;
    // The devices of the command's own device owner, when no tool runs: simulated ones or hidraw ones.
    std::function<std::unique_ptr<HidController>(bool devsim)> makeController;
    // What script runs of the command's own engine and of the agent use (injector, program starts,
    // waits): the injectors of the backend the session calls for, or of `forced`; `logLine` tells which,
    // `later` hears lines that come at runs (on a run's thread). Without `logLine` the backend is chosen
    // at the first run and `later` hears the line then: a command that runs no script asks the session
    // nothing.
    std::function<RunEnvironment(std::optional<InputBackend> forced, QString* logLine,
                                 std::function<void(const QString& line)> later)>
        makeRunEnvironment;
    // The emergency stop key of the command's own script runs.
    std::function<std::unique_ptr<GlobalHotkey>()> makeHotkey;
    // The single-instance lock of the window, which the agent takes too: its name, and a guard whose
    // record says what holds it (`role`: "agent").
    QString instanceLockName;
    std::function<std::unique_ptr<InstanceGuard>(const QString& role)> makeInstanceGuard;
    // Where `pinkeys doctor` asks who holds that lock.
    InstanceLockPlace instanceLock;
    // Sets the app folder the window uses when --app-dir names none (the agent runs the same pin files).
    std::function<void()> setUpAppDir;
};

// The options given before the verb, for every verb.
struct CommandOptions {
    // Simulated devices (pinkeys-devsim) instead of hidraw ones, when the command opens them itself.
    bool devsim = false;
    // The folder of the pin script files; empty: the default one.
    QString appDir;
    // Every event log line of the command's own device owner on standard error.
    bool verbose = false;
    // --input-backend: how the command's own script runs inject keys and clicks; none: the session's.
    std::optional<InputBackend> inputBackend;
};

// The index in `arguments` (program name first) of the verb, or -1 when the command line names none
// and the window is to start. The verb is the first argument that is not an option or an option's
// value. Pure.
int VerbIndex(const QStringList& arguments);

// Runs `pinkeys [OPTIONS] VERB [ARGS]` (arguments as main got them, program name first) without a
// display: makes a QCoreApplication, prints --help of the verb, or runs it. Returns the exit code.
int RunCommandLine(int& argc, char** argv, const CommandLineSetup& setup);

// The lines of the verb list for `pinkeys --help`.
QString VerbListHelp();

} // namespace pinkeys
