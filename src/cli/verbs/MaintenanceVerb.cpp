// pinkeys maintenance DEVICE COMMAND: the maintenance commands of a device.
#include "cli/DeviceJson.h"
#include "cli/DeviceOwner.h"
#include "cli/ExitCode.h"
#include "cli/OwnerCall.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"
#include "device/DeviceMaintenance.h"

#include <QCommandLineParser>
#include <QTimer>

#include <optional>

namespace pinkeys {
namespace {

// Sends one maintenance command to a device and, where the command has an acknowledgement, waits
// for it. Run checks the words against the Commands table and builds the request; Serve checks it
// again, resolves the device and hands the command to Send. For a command with an answer code, the
// listener and the timer are set up before sending, and the first of them to fire decides the
// result. A command without one succeeds as soon as it is sent. The wait must stay in whole
// seconds, as the message shows 2000 / 1000 = 2.
constexpr int AnswerWaitMs = 2000;

// A maintenance command: its word, whether it takes a number and its range, and the code of the
// device's acknowledgement (0: the device sends none, as when it restarts).
struct Command {
    const char* word;
    // When false, the range is not looked at, and the zeros in the table are mere fillers.
    bool takesNumber;
    // Both bounds are themselves allowed.
    int lowest;
    int highest;
    // Compared with the code in the session's commandAnswered signal. Commands may share a code,
    // as the two delays do.
    int answerCode;
};

// Run and Serve both read this table, but the calls themselves are in Send: a new command needs a
// row here and a branch there.
constexpr Command Commands[] = {
    {"restart", false, 0, 0, 0},
    {"clear", false, 0, 0, 0x27},
    {"read-key", true, 1, 10, 0x11},
    {"enter-delay", true, 0, 255, 0x1E},
    {"input-delay", true, 0, 255, 0x1E},
};

// The result points into the constant table and so stays valid for the whole run; it is null for
// an unknown word. Letter case counts, so "Restart" is not found.
const Command* FindCommand(const QString& word) {
    for (const Command& command : Commands) {
        if (word == QLatin1String(command.word))
            return &command;
    }
    return nullptr;
}

// Expects a word and number already checked against the table. A word without a branch sends
// nothing and reports nothing.
void Send(DeviceMaintenance& maintenance, const QString& word, int number, SessionDevice::Id device) {
    if (word == QLatin1String("restart"))
        maintenance.restart(device);
    else if (word == QLatin1String("clear"))
        maintenance.clearConfig(device);
    else if (word == QLatin1String("read-key"))
        maintenance.readKeycode(number - 1, device);
    else if (word == QLatin1String("enter-delay"))
        maintenance.setEnterDelay(QString::number(number), device);
    else if (word == QLatin1String("input-delay"))
        maintenance.setInputDelay(QString::number(number), device);
}

void Serve(OwnerCall& call) {
    const QString word = call.request().value(QStringLiteral("command")).toString();
    const Command* command = FindCommand(word);
    // A missing number becomes -1. That lies below the lowest value of the commands that take one,
    // so the range check refuses it; the others ignore it.
    const int number = call.request().value(QStringLiteral("number")).toInt(-1);
    // The null test must come first, as the rest reads the table row. The range is checked here as
    // well as in Run because the request arrives as plain JSON.
    if (command == nullptr || (command->takesNumber && (number < command->lowest || number > command->highest))) {
        call.fail(ExitUsage, QStringLiteral("no maintenance command '%1' with %2").arg(word).arg(number));
        return;
    }
    DeviceOwner& owner = call.owner();
    // Not every owner has maintenance commands, so this is settled before a device is looked up.
    if (owner.maintenance == nullptr) {
        call.fail(ExitFailed, QStringLiteral("this pinkeys has no maintenance commands"));
        return;
    }
    const std::optional<SessionDevice::Id> device = call.device();
    if (!device)
        return;
    DeviceSession& session = *owner.session;
    // Built before sending, so it describes the device as it was before the command, for instance
    // before a restart.
    const QJsonObject result{
        {QStringLiteral("device"), DeviceJson(owner, *device)},
        {QStringLiteral("command"), word},
        {QStringLiteral("answered"), command->answerCode != 0}};
    // Listener and timer come before Send; an answer that arrives during sending would otherwise
    // be lost and the call would time out.
    if (command->answerCode != 0) {
        // The result, id and code are copied into the handler, as Serve has returned by the time
        // the answer comes.
        QObject::connect(&session, &DeviceSession::commandAnswered, &call,
                         [&call, result, id = *device, code = command->answerCode](SessionDevice::Id from, int answered) {
                             // Device and code must both match. While "clear" waits for 0x27, a
                             // 0x11 from the same device is passed over.
                             if (from == id && answered == code)
                                 call.succeed(result);
                         });
        QTimer::singleShot(AnswerWaitMs, &call, [&call] {
            call.fail(ExitNoAnswer, QStringLiteral("the device did not answer within %1 s").arg(AnswerWaitMs / 1000));
        });
    }
    Send(*owner.maintenance, word, number, *device);
    // With no acknowledgement to wait for, success means just that the command was sent;
    // "answered" is false, and Run prints "restart: sent".
    if (command->answerCode == 0)
        call.succeed(result);
}

int Run(VerbCall& call) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output."));
    if (!call.parse(parser, {json}))
        return ExitUsage;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < 2)
        return call.usageError(positional.isEmpty() ? QStringLiteral("the device and the command are missing")
                                                    : QStringLiteral("the command is missing"));
    // Looked up before anything is asked, so a mistyped command ends as a usage error without
    // reaching a device.
    const Command* command = FindCommand(positional[1]);
    if (command == nullptr)
        return call.usageError(QStringLiteral("unknown maintenance command '%1'; use restart, clear, read-key PIN, "
                                              "enter-delay N or input-delay N")
                                   .arg(positional[1]));
    // Counts the device, the command and the number if there is one. It is also the index of the
    // first surplus argument: for "clear 5" it is 2, and positional[2] is the "5".
    const qsizetype expected = command->takesNumber ? 3 : 2;
    if (positional.size() < expected)
        return call.usageError(QStringLiteral("%1 needs a number").arg(positional[1]));
    if (positional.size() > expected)
        return call.usageError(QStringLiteral("unexpected argument '%1'").arg(positional[expected]));
    QJsonObject request{{QStringLiteral("device"), positional[0]}, {QStringLiteral("command"), positional[1]}};
    if (command->takesNumber) {
        // The flag is needed because toInt gives 0 for text such as "3x", and 0 is a valid delay.
        bool number = false;
        const int value = positional[2].toInt(&number);
        if (!number || value < command->lowest || value > command->highest)
            return call.usageError(QStringLiteral("%1 takes a whole number from %2 to %3, not '%4'")
                                       .arg(positional[1])
                                       .arg(command->lowest)
                                       .arg(command->highest)
                                       .arg(positional[2]));
        // Added just for commands that take a number; for the others Serve falls back to -1.
        request.insert(QStringLiteral("number"), value);
    }
    return call.finish(call.ask(request), parser.isSet(json), [&call](const QJsonObject& result) {
        const QString word = result.value(QStringLiteral("command")).toString();
        call.print(result.value(QStringLiteral("answered")).toBool()
                       ? QStringLiteral("%1: done, the device answered\n").arg(word)
                       : QStringLiteral("%1: sent\n").arg(word));
    });
}

} // namespace

// The ranges and the wait of 2 s are repeated in this text and must follow the table and
// AnswerWaitMs.
const Verb MaintenanceVerb{
    "maintenance", "Restart a device, clear its pins, read a key, set its delays.",
    "maintenance DEVICE restart|clear|read-key PIN|enter-delay N|input-delay N [--json]\n"
    "\n"
    "Sends a maintenance command to the device and waits at most 2 s for its acknowledgement (exit\n"
    "code 3 without one; restart has none):\n"
    "  restart          restarts the device\n"
    "  clear            clears the configuration of every pin (takes effect after a power cycle)\n"
    "  read-key PIN     has the device read the key value of pin PIN (1 to 10; takes effect after\n"
    "                   plugging the device in again)\n"
    "  enter-delay N    the delay before Enter, in tenths of a second (0 to 255)\n"
    "  input-delay N    the time the device ignores its keys, in seconds (0 to 255)\n"
    "DEVICE is a serial, an alias, an index of 'pinkeys list' or a unique part of one of them.\n"
    "\n"
    "Options:\n"
    "  --json  One JSON object: {\"device\": {as in 'pinkeys list --json'}, \"command\": the command,\n"
    "          \"answered\": whether the device acknowledged it}.\n",
    Run, Serve};

} // namespace pinkeys
