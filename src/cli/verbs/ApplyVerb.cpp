// pinkeys apply: writes a profile into a device (or every device), pin by pin with the batch's pauses.
#include "cli/DeviceJson.h"
#include "cli/DeviceOwner.h"
#include "cli/ExitCode.h"
#include "cli/OwnerCall.h"
#include "cli/VerbCall.h"
#include "cli/verbs/Verbs.h"
#include "keyconfig/PinBatch.h"
#include "profile/ProfileApplier.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QJsonArray>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace pinkeys {
namespace {

// The report's bytes as upper-case hex pairs with spaces between them: the bytes 10 and 255 give
// "0A FF".
QByteArray ReportHex(const KeyConfigReport& report) {
    const KeyConfigReport::Image image = report.image();
    return QByteArray(reinterpret_cast<const char*>(image.data()), KeyConfigReport::Size).toHex(' ').toUpper();
}

// Shows on a terminal which pin is being written while the owner of the devices writes them: the
// writes follow each other at the batch's fixed pause, so the time tells the pin. Its own thread,
// as the hand-over waits without handling events.
class Progress {
public:
    // Without a terminal to write to, or without pins, no thread starts and the destructor has
    // nothing to join or erase. The thread uses the other members at once, which is fine as they
    // are all built before the constructor's body runs.
    Progress(int pins, bool shown) : pins_(pins) {
        if (shown && pins > 0)
            thread_ = std::thread([this] { show(); });
    }
    // Ends the thread before the line is erased, so that no late progress text can land after the
    // erasing or in the middle of the command's result.
    ~Progress() {
        {
            // Set under the lock: otherwise the thread could test done_, miss the notification and
            // sleep out its full wait before it ends. The lock has to be released again before
            // join(), as the thread needs it to leave its wait.
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
            // Back to the start of the line, then erase to its end, so that the next output starts
            // on an empty line.
            std::fputs("\r\033[K", stderr);
        }
    }

private:
    void show() {
        QElapsedTimer timer;
        timer.start();
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            // The pin is reckoned from the time alone, with no word from the owner. With a pause
            // of 300 ms, 650 ms gives 650 / 300 = 2, plus 1 is pin 3. The cap keeps the last pin's
            // number on show when the writes take longer than reckoned.
            const int pin = std::min(pins_, int(timer.elapsed() / PinBatch::PauseMs) + 1);
            std::fprintf(stderr, "\rpinkeys apply: writing pin %d of %d", pin, pins_);
            std::fflush(stderr);
            // Gives the lock up while it waits, which lets the destructor set done_. A wake-up
            // without cause only prints the line again, as the loop tests done_ each time.
            wake_.wait_for(lock, std::chrono::milliseconds(100));
        }
    }

    int pins_;
    // Guarded by mutex_; pins_ needs no lock, as it does not change once the thread runs.
    bool done_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

// The owner's half of the verb. It checks everything first, then starts the writes and returns;
// the reply is given later, by whichever write finishes last.
void Serve(OwnerCall& call) {
    DeviceOwner& owner = call.owner();
    // An owner may come without a programmer or a clock, and both are needed below, so such an
    // owner refuses here.
    if (owner.programmer == nullptr || owner.clock == nullptr) {
        call.fail(ExitFailed, QStringLiteral("this pinkeys (%1) does not program pins").arg(owner.kind));
        return;
    }
    const QJsonObject& request = call.request();
    // The profile arrives as text, possibly from another process, so it is read and checked again
    // here although Run has done so already.
    const ProfileCheck check =
        ReadProfile(request.value(QStringLiteral("profile")).toString().toUtf8(), QStringLiteral("profile"), {});
    if (!check.ok()) {
        call.fail(ExitFailed, check.problems.join(u'\n'));
        return;
    }
    std::vector<SessionDevice::Id> targets;
    // With --all, devices that cannot be opened are passed over in silence; only when none is left
    // does the call fail.
    if (request.value(QStringLiteral("all")).toBool()) {
        for (const SessionDevice& device : owner.session->devices()) {
            if (device.access)
                targets.push_back(device.id);
        }
        if (targets.empty()) {
            call.fail(ExitNoDevice, QStringLiteral("no device to write to"));
            return;
        }
    } else {
        const std::optional<SessionDevice::Id> device = call.device();
        if (!device)
            return;
        targets.push_back(*device);
    }
    // Every target is checked before anything is sent.
    const bool force = request.value(QStringLiteral("force")).toBool();
    // Refusals are gathered rather than returned at the first, so the reply names each unfit
    // target. One refusal stops the writes to all targets, the fitting ones too.
    QStringList refused;
    for (SessionDevice::Id id : targets) {
        const QString problem = ProfileTargetProblem(check.profile, owner.session->find(id)->serial, force);
        if (!problem.isEmpty())
            refused << problem;
    }
    if (!refused.isEmpty()) {
        call.fail(ExitFailed, refused.join(u'\n') + QStringLiteral("\nnothing was sent"));
        return;
    }

    // Shared by the handlers below, which run after Serve has returned, so these cannot be plain
    // locals.
    auto written = std::make_shared<QJsonArray>();
    auto errors = std::make_shared<QStringList>();
    // Set to the full number of targets before the first write starts, so that one that finishes
    // early cannot bring the count to zero while others are still to be started.
    auto left = std::make_shared<int>(static_cast<int>(targets.size()));
    for (SessionDevice::Id id : targets) {
        // Owned by the call: a call that ends early (the asker gone) takes its writes down with it.
        auto* applier = new ProfileApplier(*owner.programmer, *owner.session, *owner.clock, &call);
        // Taken before the write and copied into the handler, so the reply can still name the
        // device if it is gone from the session by then.
        const QJsonObject device = DeviceJson(owner, id);
        // Connected before start(), so that a finish reported from within start() is not lost.
        // With the call as context, the handler is dropped when the call goes and cannot touch it
        // afterwards.
        QObject::connect(applier, &ProfileApplier::finished, &call,
                         [&call, device, written, errors, left, pins = check.profile.pins.size()](bool ok, const QString& error) {
                             if (ok)
                                 written->append(QJsonObject{{QStringLiteral("device"), device},
                                                             {QStringLiteral("pins"), qint64(pins)}});
                             else
                                 *errors << QStringLiteral("%1: %2").arg(device.value(QStringLiteral("serial")).toString(), error);
                             // Each device finishes once and only the last one answers: with two
                             // targets the first brings the count from 2 to 1 and returns, the
                             // second brings it to 0 and goes on.
                             if (--*left > 0)
                                 return;
                             // Goes along with a failure too: if one of two devices fails, the
                             // exit code is ExitFailed, but the result still lists the device that
                             // was written.
                             const QJsonObject result{{QStringLiteral("written"), *written}};
                             if (errors->isEmpty())
                                 call.succeed(result);
                             else
                                 call.fail(ExitFailed, errors->join(u'\n'), result);
                         });
        applier->start(check.profile, id);
    }
}

// The command's half: it checks the arguments and the profile, then either prints the plan or
// sends the request to the owner, whose Serve does the writing.
int Run(VerbCall& call) {
    QCommandLineParser parser;
    const QCommandLineOption deviceOption(QStringLiteral("device"), QStringLiteral("The device."),
                                          QStringLiteral("DEVICE"));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Every device."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("Show, send nothing."));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Also to another serial."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON output."));
    if (!call.parse(parser, {deviceOption, all, dryRun, force, json}))
        return ExitUsage;
    const QStringList positional = parser.positionalArguments();
    // Exactly one profile is taken; positional[1] is read only when there are at least two
    // arguments.
    if (positional.size() != 1)
        return call.usageError(positional.isEmpty() ? QStringLiteral("PROFILE is missing")
                                                    : QStringLiteral("unexpected argument '%1'").arg(positional[1]));
    if (parser.isSet(deviceOption) && parser.isSet(all))
        return call.usageError(QStringLiteral("--device and --all exclude each other"));

    // Read here, not by the owner: the path is relative to the directory of this command, which a
    // running tool need not share. What travels is the content.
    const ProfileCheck check = ReadProfileFile(positional[0]);
    if (!check.ok()) {
        for (const QString& problem : check.problems)
            call.printError(problem);
        call.printError(QStringLiteral("nothing was sent"));
        return ExitFailed;
    }
    if (parser.isSet(dryRun)) {
        // The plan is in step with the profile's pins, so plan[i] is the report for pins[i]. This
        // branch returns before ask(), so no owner is involved and no device is needed.
        const std::vector<KeyConfigOutcome> plan = ProfileApplier::plan(check.profile);
        QJsonArray pins;
        QString text;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const ProfilePin& pin = check.profile.pins[i];
            const QString action = FormatPinAction(pin.action);
            pins.append(QJsonObject{{QStringLiteral("pin"), pin.pin},
                                    {QStringLiteral("trigger"), TriggerName(pin.trigger)},
                                    {QStringLiteral("action"), action},
                                    {QStringLiteral("report"), QString::fromLatin1(ReportHex(plan[i].report))}});
            // Pins are right-aligned to 2 places and triggers padded on the right to 7, to line up
            // the columns. Action and report go in with one arg() call, so that a percent sign and
            // digit within the action is not taken for a place marker.
            text += QStringLiteral("pin %1  %2  %3\n    %4\n")
                        .arg(pin.pin, 2)
                        .arg(TriggerName(pin.trigger), -7)
                        .arg(action, QString::fromLatin1(ReportHex(plan[i].report)));
        }
        if (parser.isSet(json))
            call.printJson({{QStringLiteral("pins"), pins}});
        else
            call.print(text);
        return ExitDone;
    }

    const int pins = static_cast<int>(check.profile.pins.size());
    OwnerReply reply;
    {
        // The block ends the progress display before finish() prints, so that the two do not mix.
        // It stays off with --json and when standard error is not a terminal.
        const Progress progress(pins, !parser.isSet(json) && isatty(STDERR_FILENO));
        // The wait grows with the profile, as the writes themselves take time: 10 pins at 300 ms
        // add 3000 ms to the default 30000, so 33000 ms in all. The text comes from the checked
        // profile, not from the raw file.
        reply = call.ask({{QStringLiteral("device"), parser.value(deviceOption)},
                          {QStringLiteral("all"), parser.isSet(all)},
                          {QStringLiteral("force"), parser.isSet(force)},
                          {QStringLiteral("profile"), QString::fromUtf8(WriteProfile(check.profile))}},
                         VerbCall::DefaultAskTimeoutMs + pins * PinBatch::PauseMs);
    }
    // Called on success without --json: one line per written device.
    return call.finish(reply, parser.isSet(json), [&call](const QJsonObject& result) {
        for (const QJsonValue& entry : result.value(QStringLiteral("written")).toArray()) {
            const QJsonObject written = entry.toObject();
            call.print(QStringLiteral("%1: %2 pins written\n")
                           .arg(written.value(QStringLiteral("device")).toObject().value(QStringLiteral("serial")).toString())
                           .arg(written.value(QStringLiteral("pins")).toInt()));
        }
    });
}

} // namespace

// Has both halves: Run in the command's process and Serve at the owner of the devices.
const Verb ApplyVerb{"apply", "Write a profile into a device.",
                     "apply PROFILE [--device DEVICE | --all] [--dry-run] [--force] [--json]\n"
                     "\n"
                     "Checks the profile (docs/profiles.md) and, when it has no problem, writes its pins\n"
                     "into the device in pin order, with the batch's pause of 300 ms after each write;\n"
                     "a terminal shows which pin is being written. Nothing is sent when any pin has a\n"
                     "problem. A profile made for a device with another serial is refused unless --force.\n"
                     "Without --device or --all: the only device, or the one selected in the running window.\n"
                     "\n"
                     "Options:\n"
                     "  --device DEVICE  A serial, an alias, an index of 'pinkeys list' or a unique part.\n"
                     "  --all            Every device that can be opened.\n"
                     "  --dry-run        Print each pin's action and the report it would send; send nothing.\n"
                     "  --force          Write a profile made for another serial all the same.\n"
                     "  --json           One JSON object: {\"written\": [{\"device\", \"pins\"}]}, or with\n"
                     "                   --dry-run {\"pins\": [{\"pin\", \"trigger\", \"action\", \"report\"}]}.\n",
                     Run, Serve};

} // namespace pinkeys
