// pinkeys check: reads a profile and reports every problem, sending nothing.
#include "cli/ExitCode.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"
#include "profile/Profile.h"

#include <QCommandLineParser>
#include <QJsonArray>

namespace pinkeys {
namespace {

// Only reads the file: there is no ask() here and no Serve half, so it works without a device or a
// running tool.
int Run(VerbCall& call) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output."));
    if (!call.parse(parser, {json}))
        return ExitUsage;
    const QStringList positional = parser.positionalArguments();
    // One file per run. No argument and too many get different messages, and positional[1] is the
    // first one too many.
    if (positional.size() != 1)
        return call.usageError(positional.isEmpty() ? QStringLiteral("PROFILE is missing")
                                                    : QStringLiteral("unexpected argument '%1'").arg(positional[1]));
    const ProfileCheck check = ReadProfileFile(positional[0]);
    // With --json the problems are part of the object on standard output and none goes to standard
    // error, so a script finds the whole verdict in one place. The exit code follows ok() as in
    // the text form.
    if (parser.isSet(json)) {
        call.printJson({{QStringLiteral("ok"), check.ok()},
                        {QStringLiteral("problems"), QJsonArray::fromStringList(check.problems)},
                        {QStringLiteral("serial"), check.profile.device.serial},
                        {QStringLiteral("pins"), qint64(check.profile.pins.size())}});
        return check.ok() ? ExitDone : ExitFailed;
    }
    // Printed before the verdict is tested, so that all problems are shown in one run, not just
    // the first.
    for (const QString& problem : check.problems)
        call.printError(problem);
    if (!check.ok())
        return ExitFailed;
    // Reached only by a profile that passed, so standard output stays empty for a bad one.
    call.print(QStringLiteral("%1: good: %2 pins for the device with serial \"%3\"\n")
                   .arg(positional[0])
                   .arg(check.profile.pins.size())
                   .arg(check.profile.device.serial));
    return ExitDone;
}

} // namespace

const Verb CheckVerb{"check", "Check a profile file without sending anything.",
                     "check PROFILE [--json]\n"
                     "\n"
                     "Reads a profile (docs/profiles.md) and reports every problem with its place and\n"
                     "reason, one a line on standard error; exit code 1 when there is any.\n"
                     "\n"
                     "Options:\n"
                     "  --json  One JSON object: {\"ok\", \"problems\": [texts], \"serial\", \"pins\": count}.\n",
                     Run, nullptr};

} // namespace pinkeys
