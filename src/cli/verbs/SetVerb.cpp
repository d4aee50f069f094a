// pinkeys set: programs one pin, as Button1 in the window does.
#include "cli/DeviceJson.h"
#include "cli/DeviceOwner.h"
#include "cli/ExitCode.h"
#include "cli/OwnerCall.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"
#include "core/ScriptFile.h"
#include "keyconfig/KeyConfigEncoder.h"
#include "keyconfig/PinProgrammer.h"
#include "profile/PinAction.h"
#include "profile/Profile.h"

#include <QJsonArray>

#include <exception>

namespace pinkeys {
namespace {

// Programs one pin of a device with an action. Run splits the arguments by hand into DEVICE, PIN,
// options and action words, parses the action, reads and checks a script file, and sends it all as
// JSON. Serve parses the action text again, adds the script lines, encodes the report and gives it
// to the owner's programmer. The reply carries the action, the trigger and the report's bytes in
// hex. The words listed here mark where the action begins on the command line, so an action
// missing from the list would be taken for a device or pin.
const QStringList ActionWords{"key",   "keyboard-report", "consumer", "hid",   "string",
                              "mouse", "abs",             "joystick", "script"};

// Looks at the first word of the argument, so both "key" and a whole action such as "Key ctrl+a"
// in one argument match. Leading spaces and letter case do not matter.
bool StartsAction(const QString& argument) {
    return ActionWords.contains(argument.section(u' ', 0, 0, QString::SectionSkipEmpty).toLower());
}

// Escapes the quotes and leaves backslashes alone, so an escape like \n reaches the action parser
// unchanged. The text say "hi" becomes "say \"hi\"". The copy is there because replace changes the
// string it is called on.
QString Quoted(const QString& text) {
    return QStringLiteral("\"") + QString(text).replace(QStringLiteral("\""), QStringLiteral("\\\"")) +
           QStringLiteral("\"");
}

// The action's text from the arguments that make it: one argument holding the whole action, or its
// words as the shell split them, the text of "string" and the file of "script" quoted again.
QString ActionText(const QStringList& words) {
    // A single argument is taken as the user wrote it, quotes included. The list must not be
    // empty, which Run makes sure of.
    if (words.size() == 1)
        return words[0];
    const QString verb = words[0].toLower();
    const QStringList rest = words.mid(1);
    // The shell has removed the quotes, so the rest is quoted again: the words string, hello,
    // world become string "hello world". Text that still starts with a quote is left alone. Words
    // are joined with one space each.
    if ((verb == u"string" || verb == u"script") && !rest.join(u' ').startsWith(u'"'))
        return verb + u' ' + Quoted(rest.join(u' '));
    return words.join(u' ');
}

QByteArray ReportHex(const KeyConfigReport& report) {
    // The image is kept in a local so that its bytes exist while QByteArray copies them. The bytes
    // 4 and 10 come out as "04 0A".
    const KeyConfigReport::Image image = report.image();
    return QByteArray(reinterpret_cast<const char*>(image.data()), KeyConfigReport::Size).toHex(' ').toUpper();
}

void Serve(OwnerCall& call) {
    DeviceOwner& owner = call.owner();
    // An owner may be unable to program pins; its kind is named so that the user sees which
    // pinkeys answered.
    if (owner.programmer == nullptr) {
        call.fail(ExitFailed, QStringLiteral("this pinkeys (%1) does not program pins").arg(owner.kind));
        return;
    }
    const QJsonObject& request = call.request();
    // A missing pin reads as 0, which the range check below refuses.
    const int pin = request.value(QStringLiteral("pin")).toInt();
    const std::optional<int> trigger = TriggerIndexOfName(request.value(QStringLiteral("trigger")).toString());
    // Not const, because the script lines are added to the parsed action further down.
    ActionParse parse = ParsePinAction(request.value(QStringLiteral("action")).toString());
    if (pin < 1 || pin > ProfilePinCount || !trigger || !parse.action) {
        // The parser's own error is passed on if the action is at fault; otherwise the pin or
        // trigger is.
        call.fail(ExitUsage, parse.action ? QStringLiteral("bad pin or trigger") : parse.error);
        return;
    }
    const std::optional<SessionDevice::Id> device = call.device();
    if (!device)
        return;
    PinAction& action = *parse.action;
    // The action text names just the script's file, so the lines travel separately and must be
    // added before the settings are encoded. For other actions Run sends an empty array.
    for (const QJsonValue& line : request.value(QStringLiteral("script")).toArray())
        action.script << line.toString();
    // Pins are counted from 1 in the request and from 0 in the settings: pin 10 becomes 9.
    const KeyConfigOutcome outcome = EncodeKeyConfig(SettingsOfAction(action, pin - 1, *trigger));
    try {
        // Failure is reported by exception, and the call then ends as failed instead of giving a
        // result for a pin that was not programmed.
        owner.programmer->program(outcome, *device);
    } catch (const std::exception& error) {
        call.fail(ExitFailed, QString::fromUtf8(error.what()).replace(u'\n', QStringLiteral(": ")));
        return;
    }
    // Emptied after programming and before formatting, so the path does not appear in the reply's
    // action text.
    action.scriptFile.clear();
    call.succeed({{QStringLiteral("device"), DeviceJson(owner, *device)},
                  {QStringLiteral("pin"), pin},
                  {QStringLiteral("trigger"), TriggerName(*trigger)},
                  {QStringLiteral("action"), FormatPinAction(action)},
                  {QStringLiteral("report"), QString::fromLatin1(ReportHex(outcome.report))}});
}

int Run(VerbCall& call) {
    // Read by hand: the words of an action may look like options ("--screen", "-1").
    QStringList before;
    // Filled from the first action word on; while it is empty, plain arguments go to "before".
    QStringList action;
    QString trigger = QStringLiteral("level");
    bool json = false;
    const QStringList& args = call.args();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Tested ahead of the action words, so --trigger and --json are recognised after the
        // action has begun as well.
        if (arg == u"--trigger" || arg.startsWith(QStringLiteral("--trigger="))) {
            if (arg == u"--trigger" && i + 1 >= args.size())
                return call.usageError(QStringLiteral("--trigger needs a mode: level, falling or both"));
            // The separate form takes the next argument and moves the loop past it. The joined
            // form cuts off "--trigger=", which is 10 characters, leaving "both" of
            // "--trigger=both".
            trigger = arg == u"--trigger" ? args[++i] : arg.mid(10);
        } else if (arg == u"--json") {
            json = true;
        } else if (!action.isEmpty() || StartsAction(arg)) {
            // Once the action has begun, everything but the two options belongs to it. This branch
            // has to stand before the test for unknown options, or "--screen" and "-1" would be
            // refused.
            action << arg;
        } else if (arg == u"--") {
            // Skipped just before the action; after its first word it counts as part of the
            // action.
            continue;
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            // A lone "-" is not treated as an option, but "-1" in the place of the pin ends here.
            return call.usageError(QStringLiteral("unknown option '%1'").arg(arg));
        } else {
            before << arg;
        }
    }
    // One entry is PIN, two are DEVICE and PIN. Past the empty case at least three exist, so
    // before[2] is there to be named.
    if (before.isEmpty() || before.size() > 2)
        return call.usageError(before.isEmpty() ? QStringLiteral("PIN is missing")
                                                : QStringLiteral("unexpected argument '%1'").arg(before[2]));
    bool isNumber = false;
    // PIN is the last of them: "3 key a" means pin 3 with no device named, "pad 3 key a" means pin
    // 3 of "pad".
    const int pin = before.last().toInt(&isNumber);
    if (!isNumber || pin < 1 || pin > ProfilePinCount)
        return call.usageError(QStringLiteral("'%1' is no pin: pins are 1 to %2").arg(before.last()).arg(ProfilePinCount));
    if (action.isEmpty())
        return call.usageError(QStringLiteral("ACTION is missing ('pinkeys set --help' lists the actions)"));
    const std::optional<int> triggerIndex = TriggerIndexOfName(trigger);
    if (!triggerIndex)
        return call.usageError(QStringLiteral("unknown trigger '%1' (level, falling or both)").arg(trigger));
    // Parsed before asking, so that mistakes in the action become usage errors without an owner
    // taking part.
    const ActionParse parse = ParsePinAction(ActionText(action));
    if (!parse.action)
        return call.usageError(QStringLiteral("ACTION: %1").arg(parse.error));

    QStringList script;
    if (parse.action->kind == PinAction::Kind::Script) {
        if (parse.action->scriptFile.isEmpty())
            return call.usageError(QStringLiteral("script needs the script FILE"));
        try {
            // Read on the command's side, relative to its working folder; the owner receives the
            // lines.
            script = LoadScriptFile(parse.action->scriptFile).toList();
        } catch (const FileError& error) {
            call.printError(QString::fromUtf8(error.what()).replace(u'\n', QStringLiteral(": ")));
            return ExitFailed;
        }
        for (qsizetype i = 0; i < script.size(); ++i) {
            const QString problem = ScriptLineProblem(script[i]);
            if (!problem.isEmpty()) {
                call.printError(QStringLiteral("%1: line %2: %3").arg(parse.action->scriptFile).arg(i + 1).arg(problem));
                return ExitFailed;
            }
        }
    }
    // An empty device means none was named. Action and trigger are sent in the wording of their
    // formatters, not as typed, so what FormatPinAction writes must be readable by ParsePinAction
    // in Serve.
    const OwnerReply reply = call.ask({{QStringLiteral("device"), before.size() == 2 ? before[0] : QString()},
                                       {QStringLiteral("pin"), pin},
                                       {QStringLiteral("trigger"), TriggerName(*triggerIndex)},
                                       {QStringLiteral("action"), FormatPinAction(*parse.action)},
                                       {QStringLiteral("script"), QJsonArray::fromStringList(script)}});
    return call.finish(reply, json, [&call](const QJsonObject& result) {
        // The three texts are filled in by one arg call, so a "%3" inside the action of a "string"
        // is printed as it is and not replaced by the next value.
        call.print(QStringLiteral("pin %1 of %2: %3 (%4)\n")
                       .arg(result.value(QStringLiteral("pin")).toInt())
                       .arg(result.value(QStringLiteral("device")).toObject().value(QStringLiteral("serial")).toString(),
                            result.value(QStringLiteral("action")).toString(),
                            result.value(QStringLiteral("trigger")).toString()));
    });
}

} // namespace

// The pin range is written out here, while the checks use ProfilePinCount; the two have to agree.
const Verb SetVerb{"set", "Program one pin.",
                   "set [DEVICE] PIN ACTION [--trigger MODE] [--json]\n"
                   "\n"
                   "Programs pin PIN (1 to 10) of the device, as \"Set\" in the window does, and keeps it in\n"
                   "the record that 'pinkeys export' writes out. ACTION, in the words of a profile\n"
                   "(docs/profiles.md), as separate arguments or as one:\n"
                   "  key ctrl+shift+f5            a key with modifiers ('pinkeys keys' lists the names)\n"
                   "  keyboard-report 02 00 04 00 00 00 00 00\n"
                   "  consumer volume-up           mute, volume-down, play-pause, sleep, power-off, ...\n"
                   "  hid 04 05                    a device report in hex, selector first\n"
                   "  string 'abc\\n'               keys typed in turn; \\n Enter, \\xHH a usage in hex\n"
                   "  mouse left | mouse move up 10 | mouse wheel down 3\n"
                   "  abs 960,540 --screen 1920x1080 [button x1] [wheel up 2]\n"
                   "  joystick button 9 [x 10] [y -1] [z 0]\n"
                   "  script FILE                  the script file runs when the pin fires\n"
                   "DEVICE is a serial, an alias, an index of 'pinkeys list' or a unique part of one of them.\n"
                   "\n"
                   "Options:\n"
                   "  --trigger MODE  level (default: repeats while held), falling (once per press) or\n"
                   "                  both (on press and on release); kept by key actions only.\n"
                   "  --json          One JSON object: {\"device\", \"pin\", \"trigger\", \"action\", \"report\"}.\n",
                   Run, Serve};

} // namespace pinkeys
