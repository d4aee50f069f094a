// pinkeys export: the record of what pinkeys programmed into a device, as a profile.
#include "cli/AliasStore.h"
#include "cli/DeviceOwner.h"
#include "cli/ExitCode.h"
#include "cli/OwnerCall.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"
#include "profile/PinRecordStore.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSaveFile>

namespace pinkeys {
namespace {

// The profile of the record of `serial`, with the alias the user gave the device; empty when the
// record holds no pin.
QByteArray ExportedProfile(const PinRecordStore& record, const QString& serial, BoardVariant board) {
    // An empty result is how both callers learn that there is nothing to export; they then report
    // it through NothingRecorded.
    Profile profile = record.load(serial);
    if (profile.pins.empty())
        return {};
    // A known board replaces the recorded one; Unknown leaves the record's own value in place.
    if (board != BoardVariant::Unknown)
        profile.device.board = board;
    AliasStore aliases;
    aliases.load();
    profile.device.alias = aliases.aliasOf(serial);
    return WriteProfile(profile);
}

QString NothingRecorded(const QString& serial) {
    return QStringLiteral("pinkeys has programmed no pin of the device with serial \"%1\": nothing to export").arg(serial);
}

// The owner's half, used when Run could not take the record by its file name. The owner turns the
// DEVICE text into a listed device and replies with the profile as text; writing the file stays
// with the command.
void Serve(OwnerCall& call) {
    const std::optional<SessionDevice::Id> device = call.device();
    if (!device)
        return;
    const SessionDevice& listed = *call.owner().session->find(*device);
    const PinRecordStore ownRecord;
    // The owner's own store comes first, as in the agent it is the one the programmer records
    // into. An owner without one gets a fresh store, which must outlive the reference.
    const PinRecordStore& record = call.owner().pinRecord != nullptr ? *call.owner().pinRecord : ownRecord;
    const QByteArray profile = ExportedProfile(record, listed.serial, listed.board);
    if (profile.isEmpty()) {
        call.fail(ExitFailed, NothingRecorded(listed.serial));
        return;
    }
    call.succeed({{QStringLiteral("serial"), listed.serial}, {QStringLiteral("profile"), QString::fromUtf8(profile)}});
}

// No FILE and "-" both mean standard output.
int Write(VerbCall& call, const QString& output, const QByteArray& profile) {
    if (output.isEmpty() || output == u"-") {
        call.print(QString::fromUtf8(profile));
        return ExitDone;
    }
    QSaveFile file(output);
    // The three steps run in order and the first failure stops the rest; a write cut short counts
    // as one. QSaveFile writes to a temporary file and puts it in place on commit(), so a failure
    // leaves an existing FILE as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(profile) != profile.size() || !file.commit()) {
        call.printError(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
        return ExitFailed;
    }
    return ExitDone;
}

int Run(VerbCall& call) {
    QCommandLineParser parser;
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Write to FILE."), QStringLiteral("FILE"));
    if (!call.parse(parser, {outputOption}))
        return ExitUsage;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return call.usageError(QStringLiteral("unexpected argument '%1'").arg(positional[1]));
    // Empty when no argument was given, where positional[0] would be out of range.
    const QString device = positional.value(0);
    // A serial the record knows is exported without the device: it need not be plugged in.
    const PinRecordStore record;
    // Taken when a record file exists for the text as given; otherwise, as for no argument at all,
    // the owner has to find the device.
    if (!device.isEmpty() && QFile::exists(record.fileOf(device))) {
        // Nothing is asked of a device on this path, so Unknown keeps the board as recorded.
        const QByteArray profile = ExportedProfile(record, device, BoardVariant::Unknown);
        if (profile.isEmpty()) {
            call.printError(NothingRecorded(device));
            return ExitFailed;
        }
        return Write(call, parser.value(outputOption), profile);
    }
    const OwnerReply reply = call.ask({{QStringLiteral("device"), device}});
    // finish() gets only failed replies here, so the empty print function is not needed. A success
    // goes through Write instead, which can also send it to a file.
    if (reply.exitCode != ExitDone)
        return call.finish(reply, false, {});
    return Write(call, parser.value(outputOption), reply.result.value(QStringLiteral("profile")).toString().toUtf8());
}

} // namespace

// Serve is the second half, for a DEVICE that only the owner can resolve.
const Verb ExportVerb{"export", "Write what pinkeys programmed into a device as a profile.",
                      "export [DEVICE] [-o FILE]\n"
                      "\n"
                      "Writes the record of every pin pinkeys programmed into the device (in the window,\n"
                      "with 'pinkeys set' or 'pinkeys apply') as a profile (docs/profiles.md), to standard\n"
                      "output or FILE. The device cannot be read back: pins programmed by other means are\n"
                      "not in the record. DEVICE is a serial, an alias, an index of 'pinkeys list' or a\n"
                      "unique part of one of them; a serial with a record needs no device plugged in.\n"
                      "\n"
                      "Options:\n"
                      "  -o, --output FILE  Write the profile to FILE (replaced whole) instead.\n",
                      Run, Serve};

} // namespace pinkeys
