// pinkeys stop: the emergency stop of the running tool.
#include "automation/ScriptEngine.h"
#include "cli/DeviceOwner.h"
#include "cli/ExitCode.h"
#include "cli/OwnerCall.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"

#include <QCommandLineParser>

namespace pinkeys {
namespace {

// Works on the DeviceOwner of the call: stops its script runs and answers with their number and
// the owner's kind, the object that Run reads back. An owner without an engine has nothing to
// stop, so the answer is a success with 0 rather than an error.
void Serve(OwnerCall& call) {
    DeviceOwner& owner = call.owner();
    const int stopped = owner.engine != nullptr ? owner.engine->emergencyStop() : 0;
    call.succeed({{QStringLiteral("stopped"), stopped}, {QStringLiteral("owner"), owner.kind}});
}

int Run(VerbCall& call) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output."));
    if (!call.parse(parser, {json}))
        return ExitUsage;
    if (!parser.positionalArguments().isEmpty())
        return call.usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // Asked only after the arguments are checked, so that a wrong command line ends in a usage
    // error whether or not pinkeys is running.
    if (!call.handedOver()) {
        // Nothing runs scripts that a command could stop.
        if (parser.isSet(json))
            call.printJson({{QStringLiteral("stopped"), 0}, {QStringLiteral("owner"), QJsonValue::Null}});
        else
            call.printError(QStringLiteral("pinkeys is not running; nothing to stop"));
        return ExitDone;
    }
    return call.finish(call.ask({}), parser.isSet(json), [&call](const QJsonObject& result) {
        // The field is the one Serve fills in; toInt gives 0 if it is absent or not a number.
        const int stopped = result.value(QStringLiteral("stopped")).toInt();
        // Exactly 1 takes the singular; 0 reads "0 script runs stopped".
        call.print(stopped == 1 ? QStringLiteral("1 script run stopped\n")
                                : QStringLiteral("%1 script runs stopped\n").arg(stopped));
    });
}

} // namespace

const Verb StopVerb{
    "stop", "Stop every running script of the running pinkeys (its emergency stop).",
    "stop [--json]\n"
    "\n"
    "Stops every script run of the running pinkeys (window or agent), as its emergency stop (Pause)\n"
    "does. Without a running pinkeys there is nothing to stop, and the exit code is 0 as well.\n"
    "\n"
    "Options:\n"
    "  --json  One JSON object: {\"stopped\": the number of runs stopped, \"owner\": \"window\",\n"
    "          \"agent\", or null when no pinkeys runs}.\n",
    Run, Serve};

} // namespace pinkeys
