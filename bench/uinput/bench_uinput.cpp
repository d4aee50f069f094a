// Prints, from the input events a mocked /dev/uinput records while real script runs inject into it on
// a German layout: the overshoot of the 20 ms key hold and the gap from a release to the next press
// (p50, p99), so the cost of one key step beyond its hold; then the injector alone: a plain character,
// one with AltGr, and a click, down and up. The mock answers each write over umockdev's socket, which
// the kernel's uinput does not: the figures are an upper bound.
// Run under umockdev's preload library (LD_PRELOAD=libumockdev-preload.so.0).
#include "../support/BenchSupport.h"
#include "automation/ScriptEngine.h"
#include "device/EventLog.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/linux/system/SteadyThreadClock.h"
#include "platform/linux/wayland/KeyCodeInputInjector.h"
#include "platform/linux/wayland/UinputDevices.h"
#include "platform/linux/wayland/XkbCharacterMap.h"
#include "support/MockUinput.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace pinkeys;
using Steady = std::chrono::steady_clock;

using pinkeys::bench::HandleEventsUntil;
using pinkeys::bench::MeanCallMs;
using pinkeys::bench::Percentile;
using pinkeys::bench::PrintPercentiles;

namespace {

double Ms(const input_event& from, const input_event& to) {
    return static_cast<double>(to.input_event_sec - from.input_event_sec) * 1000.0 +
           static_cast<double>(to.input_event_usec - from.input_event_usec) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!MockUinput::preloaded()) {
        std::fprintf(stderr, "bench_uinput: run under LD_PRELOAD=libumockdev-preload.so.0\n");
        return 1;
    }
    MockUinput mock;
    QString error;
    std::shared_ptr<UinputDevices> devices = UinputDevices::create(&error);
    XkbRuleNames names;
    names.layout = QStringLiteral("de");
    std::optional<XkbCharacterMap> map = XkbCharacterMap::fromNames(names, "C.UTF-8", &error);
    if (!devices || !map) {
        std::fprintf(stderr, "bench_uinput: %s\n", qPrintable(error));
        return 1;
    }
    const auto keymap = std::make_shared<const XkbCharacterMap>(std::move(*map));
    const PointerArea area{QRect(0, 0, 1920, 1080), QPoint(0, 0)};
    constexpr int Keys = 200;

    // 1. Key steps without delays through the script engine: each key's own events.
    {
        FakeClock clock;
        EventLog eventLog(clock);
        SteadyThreadClock threadClock;
        ScriptEngine runner(eventLog, clock,
                            {[devices, keymap, area]() -> std::unique_ptr<InputInjector> {
                                 return std::make_unique<KeyCodeInputInjector>(devices, keymap, area);
                             },
                             std::make_shared<FakeProgramLauncher>(threadClock),
                             std::make_shared<SteadyThreadClock>()});
        QStringList lines;
        for (int i = 0; i < Keys; ++i)
            lines << QStringLiteral("按下键盘 |a|0");
        runner.start(lines);
        HandleEventsUntil([&runner] { return runner.runningCount() == 0; });
        const std::vector<input_event> events = mock.device(UinputDevices::KeyboardName).events;
        // +A SYN -A SYN per key.
        std::vector<double> holds, gaps;
        for (std::size_t i = 0; i + 2 < events.size(); i += 4) {
            holds.push_back(Ms(events[i], events[i + 2]) - 20.0);
            if (i + 4 < events.size())
                gaps.push_back(Ms(events[i + 2], events[i + 4]));
        }
        std::printf("key steps without delay through the script engine, %zu events\n", events.size());
        PrintPercentiles("hold overshoot", holds, 36);
        PrintPercentiles("release to next press", gaps, 36);
        std::printf("%-36s %.3f ms\n", "one key step beyond its hold, p50",
                    Percentile(holds, 50) + Percentile(gaps, 50));
    }

    // 2. The injector alone.
    {
        KeyCodeInputInjector injector(devices, keymap, area);
        std::printf("%-36s %.4f ms\n", "character a down and up", MeanCallMs([&] {
                        injector.characterDown(U'a');
                        injector.characterUp(U'a');
                    }));
        std::printf("%-36s %.4f ms\n", "character @ (AltGr+Q) down and up", MeanCallMs([&] {
                        injector.characterDown(U'@');
                        injector.characterUp(U'@');
                    }));
        std::printf("%-36s %.4f ms\n", "lookup of @ alone",
                    MeanCallMs([&] { (void)injector.keyForCharacter(U'@'); }));
        std::printf("%-36s %.4f ms\n", "move and click down and up", MeanCallMs([&] {
                        injector.movePointer(100, 100);
                        injector.leftButtonDown();
                        injector.leftButtonUp();
                    }));
    }
    return 0;
}
