// pinkeys doctor: why nothing happens, one line per check.
#include "cli/CommandLine.h"
#include "cli/DoctorChecks.h"
#include "cli/DoctorProbe.h"
#include "cli/ExitCode.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"

#include <QCommandLineParser>
#include <QJsonArray>

namespace pinkeys {
namespace {

// The words of the JSON form, which scripts compare with, so they have to match the help text
// below. Fail leaves the switch instead of returning, so that each path ends in a return and a
// value outside the three levels also reads "fail".
QString LevelWord(CheckLevel level) {
    switch (level) {
    case CheckLevel::Ok:
        return QStringLiteral("ok");
    case CheckLevel::Warn:
        return QStringLiteral("warn");
    case CheckLevel::Fail:
        break;
    }
    return QStringLiteral("fail");
}

// Runs in the command's own process and does not ask the owner of the devices, so it can also
// report when no tool is running.
int Run(VerbCall& call) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output."));
    if (!call.parse(parser, {json}))
        return ExitUsage;
    if (!parser.positionalArguments().isEmpty())
        return call.usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // Gathering and judging are two steps: the first looks at the system, the second turns what
    // was found into lines. Both output forms and the exit code come from this one list, so they
    // cannot disagree.
    const std::vector<DoctorLine> lines = DoctorChecks(GatherDoctorEnvironment(call.setup().instanceLock));
    const int exitCode = DoctorExitCode(lines);
    if (parser.isSet(json)) {
        QJsonArray checks;
        for (const DoctorLine& line : lines) {
            checks.append(QJsonObject{{QStringLiteral("level"), LevelWord(line.level)},
                                      {QStringLiteral("check"), line.check},
                                      {QStringLiteral("text"), line.text}});
        }
        // "failed" is derived from the exit code: 0 gives false, anything else true.
        call.printJson({{QStringLiteral("checks"), checks}, {QStringLiteral("failed"), exitCode != 0}});
    } else {
        QString text;
        // One line per check, in the order DoctorChecks gave them, printed in one piece.
        for (const DoctorLine& line : lines)
            text += FormatDoctorLine(line) + QLatin1Char('\n');
        call.print(text);
    }
    // The findings set the exit code in both forms; a finished run is not by itself a success.
    return exitCode;
}

} // namespace

const Verb DoctorVerb{
    "doctor", "Check the device, its access, the session, the tray and the lock: why nothing happens.",
    "doctor [--json]\n"
    "\n"
    "Looks at what pinkeys needs and prints one line per check, OK, WARN or FAIL, with what to do\n"
    "about anything not OK: the device (plugged in or not), the udev rule, whether this user's session\n"
    "is in the foreground of a seat, access to the device's nodes, the session type (X11, Wayland with\n"
    "XWayland, Wayland alone) and whether key injection, F9 and Pause and screen capture work there,\n"
    "XTest, a tray host (XEmbed system tray or StatusNotifierWatcher), who holds the single-instance\n"
    "lock (the window or the agent), and the simulator sockets. Changes nothing. Exit code 1 when any\n"
    "check failed, else 0.\n"
    "\n"
    "Options:\n"
    "  --json  One JSON object: {\"checks\": [{\"level\": \"ok\", \"warn\" or \"fail\", \"check\": its\n"
    "          name, \"text\": what was found and the fix}, ...], \"failed\": true when any failed}.\n",
    Run, nullptr};

} // namespace pinkeys
