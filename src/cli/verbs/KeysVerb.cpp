// pinkeys keys: the key names scripts and profiles accept.
#include "automation/ScriptStep.h"
#include "profile/KeyboardKeyNames.h"
#include "profile/PinAction.h"
#include "cli/ExitCode.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"

#include <QCommandLineParser>
#include <QJsonArray>

#include <algorithm>

namespace pinkeys {
namespace {

// The names of a script's key step, F1 to F12 in order, then the others as the step tries them.
QStringList ScriptKeyWords() {
    // Two lists, because the function keys are turned around while the other names keep the order
    // of the table.
    QStringList functionKeys;
    QStringList others;
    for (const ScriptKeyName& key : ScriptKeyNames) {
        // The table holds the bare names; a script writes them in brackets, so F5 is listed as
        // [F5].
        const QString name = QStringLiteral("[%1]").arg(QLatin1String(key.name));
        // Both ends belong to the range, which makes 0x7B - 0x70 + 1 = 12 codes. Prepending
        // reverses the table's order: if F12 comes before F11 there, the list ends up with F11
        // before F12.
        if (key.code >= 0x70 && key.code <= 0x7B)
            functionKeys.prepend(name);
        else
            others << name;
    }
    return functionKeys + others;
}

// Needs no device and no owner: the names come from tables built into the program, so nothing is
// asked and the exit code is returned directly.
int Run(VerbCall& call) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output."));
    if (!call.parse(parser, {json}))
        return ExitUsage;
    // This verb takes no arguments beside its options; the first surplus one is named in the
    // error.
    if (!parser.positionalArguments().isEmpty())
        return call.usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    const QStringList script = ScriptKeyWords();
    const QStringList keyboard = KeyboardKeyNames();
    // All four modifier flags are set, so the result is the full list of modifier names.
    const QStringList modifiers = ModifierNames(KeyModifier::Ctrl | KeyModifier::Shift | KeyModifier::Alt | KeyModifier::Win);
    const QStringList consumer = ConsumerKeyNames();
    if (parser.isSet(json)) {
        // Printed directly, as there is no owner's reply to pass through call.finish.
        call.printJson({{QStringLiteral("script"), QJsonArray::fromStringList(script)},
                        {QStringLiteral("keyboard"), QJsonArray::fromStringList(keyboard)},
                        {QStringLiteral("modifiers"), QJsonArray::fromStringList(modifiers)},
                        {QStringLiteral("consumer"), QJsonArray::fromStringList(consumer)}});
        return ExitDone;
    }
    // The four lists go into one arg call, which fills the places in a single pass. With chained
    // calls, a percent sign and digit inside a name would be taken for a place still to be filled.
    call.print(QStringLiteral("Keys of a profile's or 'pinkeys set' action \"key MODIFIER+...+KEY\", letter case "
                              "ignored:\n  %1\nModifiers:\n  %2\nConsumer keys (\"consumer NAME\"):\n  %3\n\n"
                              "Key step of a script (\"Press key |PARAMETER|DELAY\"): one character, typed with "
                              "the keys the keyboard layout needs for it, or one of these names, letter case "
                              "ignored:\n  %4\n")
                   .arg(keyboard.join(QLatin1Char(' ')), modifiers.join(QLatin1Char(' ')),
                        consumer.join(QLatin1Char(' ')), script.join(QLatin1Char(' '))));
    return ExitDone;
}

} // namespace

// The last entry is null because Run sends no request that would have to be served.
const Verb KeysVerb{"keys", "List the key names profiles and scripts accept.",
                    "keys [--json]\n"
                    "\n"
                    "Prints the key names of a profile's key and consumer actions (also those of\n"
                    "'pinkeys set') and those a script's key step accepts.\n"
                    "\n"
                    "Options:\n"
                    "  --json  One JSON object: {\"keyboard\": [names], \"modifiers\": [names],\n"
                    "          \"consumer\": [names], \"script\": [names]}.\n",
                    Run, nullptr};

} // namespace pinkeys
