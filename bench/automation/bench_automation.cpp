// Prints, from the event times a separate X client window records while real script runs inject into it:
// the error of the 20 ms key hold and of a line's delay (p50, p99), the cost of one key step beyond its
// hold, the time from a device's "run this pin's script" report to the first injected key, and the time
// from a Pause pressed with Shift held (the emergency stop, through the real hot key) to the end of the
// last of three runs that type capitals.
// Run under xvfb-run with QT_QPA_PLATFORM=offscreen.
#include "../support/BenchSupport.h"
#include "automation/ScriptEngine.h"
#include "core/ScriptFile.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "platform/AppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHidController.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/linux/system/SteadyThreadClock.h"
#include "platform/linux/x11/X11GlobalHotkey.h"
#include "platform/linux/x11/XTestInputInjector.h"
#include "support/X11InputRecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <thread>
#include <vector>

using namespace pinkeys;
using Steady = std::chrono::steady_clock;
using Type = X11InputRecorder::Event::Type;

using pinkeys::bench::HandleEventsUntil;
using pinkeys::bench::Percentile;

namespace {

double Ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Handles the GUI thread's events, without spinning, until `done` holds.
void PrintErrors(const char* what, const std::vector<double>& errors) {
    std::vector<double> absolute;
    for (double e : errors)
        absolute.push_back(std::fabs(e));
    std::printf("%-34s n=%zu  p50 %+.3f ms  p99 %+.3f ms  |p50| %.3f ms  |p99| %.3f ms\n", what,
                errors.size(), Percentile(errors, 50), Percentile(errors, 99), Percentile(absolute, 50),
                Percentile(absolute, 99));
}

// The tool's window, device link and automation with XTest input; the GUI clock is a fake one, so
// the one-second rule for device requests can be stepped over.
struct Tool {
    Tool()
        : eventLog(clock), session(controller, eventLog),
          runner(eventLog, clock,
                 {[]() -> std::unique_ptr<InputInjector> { return XTestInputInjector::open(); },
                  std::make_shared<FakeProgramLauncher>(threadClock),
                  std::make_shared<SteadyThreadClock>()}) {
        runner.runRequestsOf(session);
        runner.useEmergencyStopKey(hotkey);
    }

    // Runs the lines from the list without the countdown and waits for the run to end.
    double run(const QStringList& lines) {
        QElapsedTimer elapsed;
        elapsed.start();
        runner.start(lines);
        HandleEventsUntil([this] { return runner.runningCount() == 0; });
        return static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    }

    FakeClock clock;
    SteadyThreadClock threadClock;
    EventLog eventLog;
    FakeHidController controller;
    DeviceSession session;
    X11GlobalHotkey hotkey;
    ScriptEngine runner;
};

// Records on a thread of its own while the GUI thread runs scripts.
std::future<std::vector<X11InputRecorder::Event>> Record(X11InputRecorder& window, std::size_t count) {
    return std::async(std::launch::async, [&window, count] { return window.waitFor(count, 60000); });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    X11InputRecorder window(0, 0, 200, 200);
    if (!window.ready() || !XTestInputInjector::open()) {
        std::fprintf(stderr, "bench_automation: needs an X display with XTest (run under xvfb-run)\n");
        return 1;
    }
    Tool tool;
    constexpr int Keys = 200;
    constexpr int DelayMs = 30;

    // 1. Holds and delays: key steps with a delay after each.
    {
        QStringList lines;
        for (int i = 0; i < Keys; ++i)
            lines << QStringLiteral("按下键盘 |a|%1").arg(DelayMs);
        window.clear();
        auto recorded = Record(window, 2 * Keys);
        tool.run(lines);
        const auto events = recorded.get();
        std::vector<double> holds, delays, serverHolds;
        for (std::size_t i = 0; i + 1 < events.size(); i += 2) {
            holds.push_back(Ms(events[i + 1].received - events[i].received) - 20.0);
            serverHolds.push_back(static_cast<double>(events[i + 1].serverTime - events[i].serverTime) -
                                  20.0);
            if (i + 2 < events.size())
                delays.push_back(Ms(events[i + 2].received - events[i + 1].received) - DelayMs);
        }
        std::printf("key steps with %d ms delays, %zu events recorded\n", DelayMs, events.size());
        if (qEnvironmentVariableIsSet("BENCH_OUTLIERS")) {
            for (std::size_t i = 0; i < delays.size(); ++i)
                if (delays[i] > 5)
                    std::printf("  outlier at step %zu: %+.3f ms\n", i, delays[i]);
        }
        PrintErrors("key hold error (20 ms)", holds);
        PrintErrors("key hold error, server ms clock", serverHolds);
        PrintErrors("delay error (release to next press)", delays);
    }

    // 2. Cost of a key step beyond its hold: key steps without delays.
    {
        QStringList lines;
        for (int i = 0; i < Keys; ++i)
            lines << QStringLiteral("按下键盘 |a|0");
        window.clear();
        auto recorded = Record(window, 2 * Keys);
        const double total = tool.run(lines);
        const auto events = recorded.get();
        std::vector<double> gaps;
        for (std::size_t i = 1; i + 1 < events.size(); i += 2)
            gaps.push_back(Ms(events[i + 1].received - events[i].received));
        std::vector<double> holds;
        for (std::size_t i = 0; i + 1 < events.size(); i += 2)
            holds.push_back(Ms(events[i + 1].received - events[i].received) - 20.0);
        std::printf("key steps without delay: %.3f ms a step with the run's start and end (hold 20 ms)\n",
                    total / Keys);
        PrintErrors("hold overshoot", holds);
        PrintErrors("release to next press", gaps);
        std::printf("%-34s %.3f ms\n", "one key step beyond its hold, p50",
                    Percentile(holds, 50) + Percentile(gaps, 50));

        // The injector alone: one key down and up.
        std::unique_ptr<XTestInputInjector> injector = XTestInputInjector::open();
        window.clear();
        auto alone = Record(window, 2 * Keys);
        const auto start = Steady::now();
        for (int i = 0; i < Keys; ++i) {
            injector->keyDown(0x41);
            injector->keyUp(0x41);
        }
        const double inject = Ms(Steady::now() - start) / Keys;
        alone.get();
        std::printf("%-34s %.4f ms\n", "XTest key down and up (flushed)", inject);
    }

    // 3. Device request to the first injected key.
    {
        QTemporaryDir dir;
        SetAppDirOverride(dir.path());
        SaveScriptFile(dir.filePath("3.txt"), {QStringLiteral("按下键盘 |a|0")});
        FakeHidDevice* device = tool.controller.plug();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        std::vector<double> latencies;
        for (int i = 0; i < 100; ++i) {
            tool.clock.advance(1000);
            window.clear();
            auto recorded = Record(window, 1);
            const auto sent = Steady::now();
            device->inject(QByteArray::fromHex("002403"));
            HandleEventsUntil([&recorded] {
                return recorded.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            });
            const auto events = recorded.get();
            if (!events.empty())
                latencies.push_back(Ms(events.front().received - sent));
            HandleEventsUntil([&tool] { return tool.runner.runningCount() == 0; });
            window.waitFor(2, 100);
        }
        std::printf("%-34s n=%zu  p50 %.3f ms  p99 %.3f ms\n", "0x24 report to first key press",
                    latencies.size(), Percentile(latencies, 50), Percentile(latencies, 99));
        SetAppDirOverride({});
    }

    // 4. Emergency stop: the user holds Shift and presses Pause while three runs type capitals (each
    // holding its own Shift at times); from the press to the end of the last run.
    {
        Display* user = XOpenDisplay(nullptr);
        const KeyCode shift = XKeysymToKeycode(user, XK_Shift_L);
        const KeyCode pause = XKeysymToKeycode(user, XK_Pause);
        QStringList lines;
        for (int i = 0; i < 2000; ++i)
            lines << QStringLiteral("按下键盘 |B|0");
        constexpr int Trials = 20;
        std::vector<double> stops;
        for (int trial = 0; trial < Trials; ++trial) {
            for (int run = 0; run < 3; ++run)
                tool.runner.start(lines);
            // Into the runs at a different point of a key step each time.
            const auto typing = Steady::now() + std::chrono::milliseconds(200 + 7 * trial);
            HandleEventsUntil([&typing] { return Steady::now() >= typing; });
            XTestFakeKeyEvent(user, shift, True, CurrentTime);
            XTestFakeKeyEvent(user, pause, True, CurrentTime);
            XTestFakeKeyEvent(user, pause, False, CurrentTime);
            XTestFakeKeyEvent(user, shift, False, CurrentTime);
            XFlush(user);
            const auto pressed = Steady::now();
            HandleEventsUntil([&] {
                return tool.runner.runningCount() == 0 || Steady::now() - pressed > std::chrono::seconds(5);
            });
            if (tool.runner.runningCount() == 0)
                stops.push_back(Ms(Steady::now() - pressed));
            else
                tool.runner.stopAll();
        }
        XCloseDisplay(user);
        std::printf("%-34s stopped %zu of %d  p50 %.3f ms  p99 %.3f ms  max %.3f ms\n",
                    "Shift+Pause to the last run's end", stops.size(), Trials, Percentile(stops, 50),
                    Percentile(stops, 99), Percentile(stops, 100));
    }
    return 0;
}
