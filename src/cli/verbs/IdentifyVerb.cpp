// pinkeys identify: the identity request (what F9 asks in the window) and its answer.
#include "cli/DeviceJson.h"
#include "cli/DeviceOwner.h"
#include "cli/ExitCode.h"
#include "cli/OwnerCall.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"

#include <QCommandLineParser>
#include <QJsonValue>
#include <QTimer>

namespace pinkeys {
namespace {

// Asks one device for its identity and reports the answer. Run turns the command line into a
// request holding the optional DEVICE, and the reply goes through call.finish, which gets
// PrintIdentity for the text form. Serve handles the request on the owner's session: it listens
// for the identity signal, starts a timer, then sends the request, so the call ends with the
// answer or with ExitNoAnswer. The wait is kept in whole seconds because the message divides it:
// 2000 / 1000 gives "2 s".
constexpr int AnswerWaitMs = 2000;

void Serve(OwnerCall& call) {
    const std::optional<SessionDevice::Id> device = call.device();
    // Without a device nothing has been connected or sent yet, so Serve can simply leave.
    if (!device)
        return;
    DeviceOwner& owner = call.owner();
    DeviceSession& session = *owner.session;
    // Connected before the request goes out, so that an answer arriving at once is not missed. The
    // call is the context object, which ends the connection when the call is destroyed. The id is
    // copied because the local optional is gone by the time the signal comes.
    QObject::connect(&session, &DeviceSession::identityReceived, &call,
                     [&call, &owner, id = *device](SessionDevice::Id from, const DeviceIdentity& identity) {
                         // The session reports the answers of its other devices here too; they are
                         // skipped and the wait goes on.
                         if (from != id)
                             return;
                         // An answer without firmware has no hardware type either: both become
                         // null, which prints as "-".
                         const QJsonObject result{
                             {QStringLiteral("device"), DeviceJson(owner, id)},
                             {QStringLiteral("deviceId"), qint64(identity.deviceId)},
                             {QStringLiteral("firmware"),
                              identity.hasFirmware ? QJsonValue(qint64(identity.firmware)) : QJsonValue(QJsonValue::Null)},
                             {QStringLiteral("hardwareType"),
                              identity.hasFirmware ? QJsonValue(identity.hardwareType) : QJsonValue(QJsonValue::Null)}};
                         call.succeed(result);
                     });
    // A coarse Qt timer may be off by 5 percent, about 100 ms here; the precise one keeps to the 2
    // s promised in the help.
    QTimer::singleShot(AnswerWaitMs, Qt::PreciseTimer, &call, [&call] {
        call.fail(ExitNoAnswer, QStringLiteral("the device did not answer within %1 s").arg(AnswerWaitMs / 1000));
    });
    // The session may have no current device, so the pointer is tested before its id is read.
    const bool current = session.current() != nullptr && session.current()->id == *device;
    // The owner's own way of asking is taken when the request names no device and the owner
    // supplies the function. Naming the current device explicitly still goes through
    // requestIdentity.
    if (current && owner.identifyCurrent && call.request().value(QStringLiteral("device")).toString().isEmpty())
        owner.identifyCurrent();
    else
        session.requestIdentity(*device);
}

// Goes through QVariant so that numbers and strings print alike. Null gives "-", while a missing
// key gives an empty text.
QString Text(const QJsonValue& value) {
    return value.isNull() ? QStringLiteral("-") : value.toVariant().toString();
}

void PrintIdentity(VerbCall& call, const QJsonObject& result) {
    const QJsonObject device = result.value(QStringLiteral("device")).toObject();
    QString text = QStringLiteral("device:        %1  %2").arg(device.value(QStringLiteral("index")).toInt())
                       .arg(Text(device.value(QStringLiteral("serial"))));
    // A device without an alias has null here, and the line then goes straight from the serial to
    // the node.
    if (!device.value(QStringLiteral("alias")).isNull())
        text += QStringLiteral("  \"%1\"").arg(device.value(QStringLiteral("alias")).toString());
    text += QStringLiteral("  %1\n").arg(device.value(QStringLiteral("node")).toString());
    text += QStringLiteral("device ID:     %1\n").arg(Text(result.value(QStringLiteral("deviceId"))));
    text += QStringLiteral("firmware:      %1\n").arg(Text(result.value(QStringLiteral("firmware"))));
    text += QStringLiteral("hardware type: %1\n").arg(Text(result.value(QStringLiteral("hardwareType"))));
    text += QStringLiteral("board:         %1\n").arg(Text(device.value(QStringLiteral("board"))));
    call.print(text);
}

int Run(VerbCall& call) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output."));
    if (!call.parse(parser, {json}))
        return ExitUsage;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return call.usageError(QStringLiteral("unexpected argument '%1'").arg(positional[1]));
    // value(0) gives an empty string when DEVICE is left out, and Serve relies on that to tell "no
    // device named" from a named one.
    return call.finish(call.ask({{QStringLiteral("device"), positional.value(0)}}), parser.isSet(json),
                       [&call](const QJsonObject& result) { PrintIdentity(call, result); });
}

} // namespace

const Verb IdentifyVerb{
    "identify", "Ask a device who it is: device ID, firmware, board (F9 in the window).",
    "identify [DEVICE] [--json]\n"
    "\n"
    "Sends the identity request to the device and prints its answer: the device ID, the firmware\n"
    "version, the hardware type and the board. Waits at most 2 s for the answer (exit code 3 without\n"
    "one). Without DEVICE: the only device, or the one selected in the running window (as F9 there).\n"
    "DEVICE is a serial, an alias, an index of 'pinkeys list' or a unique part of one of them.\n"
    "\n"
    "Options:\n"
    "  --json  One JSON object: {\"device\": {as in 'pinkeys list --json'}, \"deviceId\", \"firmware\",\n"
    "          \"hardwareType\"} (numbers; firmware and hardwareType null when the answer has none).\n",
    Run, Serve};

} // namespace pinkeys
