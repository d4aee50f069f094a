// bench_apply [ROUNDS [--no-record]]: writes a ten-pin profile into a pinkeys-devsim device ROUNDS times (default 5)
// with the system clock, and prints per round the time from the start to the end of the pause after the
// last write, the pauses it contains (10 x 300 ms), the overhead beyond them, and the time until the
// simulator had printed all ten reports. Then the CPU time of reading, checking and planning the
// profile, averaged over many runs.
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "keyconfig/PinBatch.h"
#include "keyconfig/PinProgrammer.h"
#include "keyconfig/PinSlots.h"
#include "platform/AppPaths.h"
#include "platform/linux/devsim/DevsimHidController.h"
#include "platform/linux/system/SystemClock.h"
#include "profile/PinRecordStore.h"
#include "profile/ProfileApplier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

using namespace pinkeys;

namespace {

// One profile with ten different pin actions, so a round covers key, consumer, string, mouse,
// pointer, joystick, script and raw HID plans. The serial matches the one the simulator is started
// with. Escapes pass through two layers: the text for pin 3 leaves C++ as \"abc\\n\" and leaves
// JSON as "abc\n", with the backslash and the n still two characters.
const char* TenPins =
    "{\"format\": \"pinkeys-profile\", \"version\": 1, \"device\": {\"serial\": \"BENCH\"}, \"pins\": [\n"
    "{\"pin\": 1, \"trigger\": \"level\", \"action\": \"key ctrl+shift+f5\"},\n"
    "{\"pin\": 2, \"trigger\": \"falling\", \"action\": \"consumer volume-up\"},\n"
    "{\"pin\": 3, \"trigger\": \"both\", \"action\": \"string \\\"abc\\\\n\\\"\"},\n"
    "{\"pin\": 4, \"trigger\": \"level\", \"action\": \"mouse left\"},\n"
    "{\"pin\": 5, \"trigger\": \"level\", \"action\": \"mouse move up 10\"},\n"
    "{\"pin\": 6, \"trigger\": \"level\", \"action\": \"abs 960,540 --screen 1920x1080\"},\n"
    "{\"pin\": 7, \"trigger\": \"level\", \"action\": \"joystick button 9\"},\n"
    "{\"pin\": 8, \"trigger\": \"falling\", \"action\": \"script\", \"script\": [\"Press key |x|0\"]},\n"
    "{\"pin\": 9, \"trigger\": \"both\", \"action\": \"hid 04 05\"},\n"
    "{\"pin\": 10, \"trigger\": \"falling\", \"action\": \"key capslock\"}]}\n";

// CPU time of this process over all its threads, without the simulator's, which is a separate
// process. 2 s and 500,000,000 ns give 2500 ms.
double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The flag counts only as the second argument, so a round count has to come before it. A count
    // that is not a number reads as 0 and is raised to one round.
    const bool keepRecord = !(argc > 2 && std::strcmp(argv[2], "--no-record") == 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir runtime;
    QTemporaryDir appDir;
    QTemporaryDir state;
    // Must be set before the simulator starts, because the child inherits this environment and
    // both sides have to use the same private runtime folder.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    SetAppDirOverride(appDir.path());

    QProcess devsim;
    devsim.setProcessChannelMode(QProcess::SeparateChannels);
    devsim.start(QStringLiteral(DEVSIM_BIN), {QStringLiteral("--serial"), QStringLiteral("BENCH")});
    if (!devsim.waitForStarted())
        return 1;

    SystemClock clock;
    EventLog eventLog(clock);
    DevsimHidController controller;
    DeviceSession session(controller, eventLog);
    PinSlots pinSlots;
    PinProgrammer programmer(session, eventLog, pinSlots);
    PinRecordStore record(state.path());
    if (keepRecord)
        programmer.setRecord(&record);
    ProfileApplier applier(programmer, session, clock);

    QElapsedTimer waited;
    waited.start();
    // The device appears through events handled here, so a plain sleep would not find it; give up
    // after ten seconds.
    while (session.devices().empty() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (session.devices().empty()) {
        std::fprintf(stderr, "bench_apply: the simulated device did not show\n");
        return 1;
    }
    const SessionDevice::Id device = session.devices().front().id;
    const ProfileCheck check = ReadProfile(TenPins, QStringLiteral("ten.json"), QStringLiteral("."));
    if (!check.ok())
        return 1;
    const double pausesMs = 10.0 * PinBatch::PauseMs;

    QByteArray output;
    std::printf("round  total ms  pauses ms  overhead ms  last report seen ms\n");
    for (int round = 1; round <= rounds; ++round) {
        // Take in what is still unread before counting, so that reports of the previous round are
        // not counted for this one. The output keeps growing: with 10 matches before round 2, that
        // round is complete at 20.
        output += devsim.readAllStandardOutput();
        const qsizetype before = output.count("recv 10 ");
        QElapsedTimer timer;
        QEventLoop loop;
        QObject::connect(&applier, &ProfileApplier::finished, &loop, &QEventLoop::quit);
        // Stays -1, and is printed so, if the ten reports were not seen before the round ended.
        double lastSeenMs = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            output += devsim.readAllStandardOutput();
            if (lastSeenMs < 0 && output.count("recv 10 ") >= before + 10)
                lastSeenMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        });
        // The 1 ms poll limits how finely the last report's time is known. Its callback runs only
        // inside the event loop below, so the timer has been started by then.
        poll.start(1);
        timer.start();
        applier.start(check.profile, device);
        // Returns on the applier's finished signal; a quit that came before exec would be lost.
        loop.exec();
        const double totalMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        poll.stop();
        std::printf("%5d  %8.2f  %9.0f  %11.2f  %19.2f\n", round, totalMs, pausesMs, totalMs - pausesMs, lastSeenMs);
    }

    const int runs = 200;
    const double start = CpuMs();
    for (int i = 0; i < runs; ++i) {
        const ProfileCheck again = ReadProfile(TenPins, QStringLiteral("ten.json"), QStringLiteral("."));
        // Using the size keeps the plan's work from being dropped as unused, and a wrong plan ends
        // the benchmark instead of being timed.
        if (ProfileApplier::plan(again.profile).size() != 10)
            return 1;
    }
    std::printf("read, check and plan a ten-pin profile: %.3f ms CPU\n", (CpuMs() - start) / runs);
    // End of file on its standard input tells the simulator that no more is coming; if it still
    // runs after 3 s, the QProcess destructor kills it.
    devsim.closeWriteChannel();
    devsim.waitForFinished(3000);
    return 0;
}
