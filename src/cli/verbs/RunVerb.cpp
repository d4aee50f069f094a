// pinkeys run SCRIPT: runs a script file now.
#include "automation/ScriptEngine.h"
#include "cli/CommandLine.h"
#include "cli/DeviceOwner.h"
#include "cli/ExitCode.h"
#include "cli/OwnerCall.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"
#include "core/LogLine.h"
#include "core/ScriptFile.h"
#include "device/EventLog.h"
#include "platform/linux/system/QuitOnSignals.h"

#include <QCommandLineParser>
#include <QJsonArray>

#include <cstdio>

namespace pinkeys {
namespace {

// Runs a script's lines in the owner's engine. Run reads the file and sends its lines, and Serve
// starts them. When the owner is the command itself, Serve first connects the log and the end of
// the run, and the call stays open until the engine is idle. With another owner the call succeeds
// right after the start, with "ended" false, and the script goes on there.
void Serve(OwnerCall& call) {
    DeviceOwner& owner = call.owner();
    if (owner.engine == nullptr) {
        call.fail(ExitFailed, QStringLiteral("this pinkeys runs no scripts"));
        return;
    }
    QStringList lines;
    for (const QJsonValue& line : call.request().value(QStringLiteral("lines")).toArray())
        lines << line.toString();
    ScriptEngine& engine = *owner.engine;
    // Both conditions are needed for the waiting form: without a log there is no progress to show,
    // and the call then returns right after the start.
    const bool command = owner.kind == QLatin1String("command") && owner.log != nullptr;
    if (command) {
        // The command's own run: its lines are the progress, and the command waits for its end.
        QObject::connect(owner.log, &EventLog::recorded, &call, [](const LogRecord& record) {
            // Progress goes to standard error, which keeps standard output free for the JSON
            // object.
            std::fprintf(stderr, "%s\n", FormatLogLine(record.time, record.text).toLocal8Bit().constData());
        });
        QObject::connect(&engine, &ScriptEngine::runEnded, &call, [&call, &engine] {
            // One run may end while others are still going, so the call waits until none is left.
            // The line count is read from the request again, because the local list no longer
            // exists when this signal comes.
            if (engine.runningCount() == 0)
                call.succeed({{QStringLiteral("lines"), int(call.request().value(QStringLiteral("lines")).toArray().size())},
                              {QStringLiteral("owner"), call.owner().kind},
                              {QStringLiteral("ended"), true}});
        });
        // Armed before the start, so the emergency stop already works for the first step.
        if (owner.armEmergencyStop)
            owner.armEmergencyStop();
    }
    // Must follow the connections above: a script that ends at once would otherwise finish
    // unnoticed and leave the call open.
    engine.start(lines);
    if (!command)
        call.succeed({{QStringLiteral("lines"), int(lines.size())},
                      {QStringLiteral("owner"), owner.kind},
                      {QStringLiteral("ended"), false}});
}

int Run(VerbCall& call) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output."));
    if (!call.parse(parser, {json}))
        return ExitUsage;
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return call.usageError(QStringLiteral("the script file is missing"));
    if (positional.size() > 1)
        return call.usageError(QStringLiteral("unexpected argument '%1'").arg(positional[1]));
    QStringList lines;
    try {
        // The file is read here, before the app folder is set up below, and its lines are sent
        // instead of its path. The owner therefore never has to find or open the file.
        lines = LoadScriptFile(positional.front()).toList();
    } catch (const FileError& error) {
        // The message may span several lines; joining them with ": " keeps the error on one.
        call.printError(QString::fromUtf8(error.what()).replace(QLatin1Char('\n'), QLatin1String(": ")));
        return ExitFailed;
    }
    // A run of the command's own opens relative paths in the window's app folder, as the window does.
    if (call.options().appDir.isEmpty() && call.setup().setUpAppDir)
        call.setup().setUpAppDir();
    // Ctrl+C, kill and logout end a run of the command's own like the emergency stop.
    const QuitOnSignals quit({SIGTERM, SIGINT, SIGHUP});
    // The signal guard above is a local object and has to stay alive during this call, which is
    // where a run of the command's own takes place.
    const OwnerReply reply = call.ask({{QStringLiteral("lines"), QJsonArray::fromStringList(lines)}}, VerbCall::DefaultAskTimeoutMs);
    return call.finish(reply, parser.isSet(json), [&call](const QJsonObject& result) {
        // Printed just for a script that is still going elsewhere; a run of the command's own has
        // already shown its progress.
        if (!result.value(QStringLiteral("ended")).toBool())
            call.print(QStringLiteral("The script runs in the running pinkeys (%1); 'pinkeys stop' stops it.\n")
                           .arg(result.value(QStringLiteral("owner")).toString()));
    });
}

} // namespace

const Verb RunVerb{
    "run", "Run a script file now (Pause or 'pinkeys stop' stops it).",
    "run SCRIPT [--json]\n"
    "\n"
    "Runs the script file SCRIPT (the format of the pin scripts: one step a line) now. When pinkeys\n"
    "runs, the script runs there, with its emergency stop, and the command returns at once. Otherwise\n"
    "the command runs it, prints its lines on standard error and returns at its end; Pause (the\n"
    "emergency stop, on X11) or Ctrl+C stops it.\n"
    "\n"
    "Options:\n"
    "  --json  One JSON object: {\"lines\": the number of lines, \"owner\": \"window\", \"agent\" or\n"
    "          \"command\", \"ended\": true when the command waited for the end}.\n",
    Run, Serve};

} // namespace pinkeys
