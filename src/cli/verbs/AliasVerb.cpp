// pinkeys alias SERIAL NAME: names a device.
#include "cli/AliasStore.h"
#include "cli/ExitCode.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"

#include <QCommandLineParser>

namespace pinkeys {
namespace {

// Works on the alias file alone, in the command's own process: it never calls ask(), so no device
// has to be plugged in and no running tool is needed.
int Run(VerbCall& call) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output."));
    const QCommandLineOption remove(QStringLiteral("remove"), QStringLiteral("Remove the alias."));
    if (!call.parse(parser, {json, remove}))
        return ExitUsage;
    const QStringList positional = parser.positionalArguments();
    // How many arguments this form takes: none lists, "SERIAL --remove" takes 1, "SERIAL NAME"
    // takes 2. So "alias SERIAL" alone has 1 of 2 and lacks the name, while "alias SERIAL NAME
    // --remove" has 2 of 1 and positional[1], the name, is reported as unexpected.
    const qsizetype expected = positional.isEmpty() ? 0 : parser.isSet(remove) ? 1 : 2;
    if (positional.size() < expected)
        return call.usageError(QStringLiteral("the name is missing"));
    if (positional.size() > expected)
        return call.usageError(QStringLiteral("unexpected argument '%1'").arg(positional[expected]));
    // A lone --remove passes both size tests, as 0 arguments are expected and 0 given, so it needs
    // a test of its own; without it the command would just list.
    if (positional.isEmpty() && parser.isSet(remove))
        return call.usageError(QStringLiteral("the serial is missing"));

    AliasStore store;
    QString error;
    if (!store.load(&error)) {
        call.printError(error);
        return ExitFailed;
    }
    if (!positional.isEmpty()) {
        // An empty name stands for removal. A refused name returns before save(), so the file
        // keeps its old content.
        if (!store.setAlias(positional[0], parser.isSet(remove) ? QString() : positional[1], &error))
            return call.usageError(error);
        if (!store.save(&error)) {
            call.printError(error);
            return ExitFailed;
        }
    }
    QJsonObject aliases;
    QString text;
    // Built after the change, so the JSON form shows the new state. Without --json a change prints
    // nothing; only the plain listing does.
    for (const auto& [serial, name] : store.aliases()) {
        aliases.insert(serial, name);
        text += QStringLiteral("%1  %2\n").arg(serial, name);
    }
    if (parser.isSet(json))
        call.printJson({{QStringLiteral("aliases"), aliases}});
    else if (positional.isEmpty())
        call.print(text);
    return ExitDone;
}

} // namespace

const Verb AliasVerb{
    "alias", "Give a device a name (by its USB serial) to tell identical devices apart.",
    "alias SERIAL NAME [--json]\n"
    "alias SERIAL --remove [--json]\n"
    "alias [--json]\n"
    "\n"
    "Names the device with the USB serial SERIAL: the name then stands for the device wherever a\n"
    "command takes a DEVICE, and 'pinkeys list' shows it. Names are unique (letter case ignored) and\n"
    "cannot be numbers. Without arguments, lists the aliases. They are kept in\n"
    "$XDG_CONFIG_HOME/pinkeys/aliases.json (~/.config/pinkeys without the variable).\n"
    "\n"
    "Options:\n"
    "  --remove  Remove the alias of SERIAL.\n"
    "  --json    One JSON object: {\"aliases\": {\"SERIAL\": \"NAME\", ...}} (all aliases, after the change).\n",
    Run, nullptr};

} // namespace pinkeys
