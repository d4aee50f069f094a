// Prints, for script runs that type through the virtual keyboard and pointer of a real headless sway on
// a German layout: the overshoot of the 20 ms key hold and the gap from a release to the next press
// (p50, p99), so the cost of one key step beyond its hold, by the times the keys were handed to the
// connection; the time from a run's start to its first key sent, at a first run (which connects, makes
// the devices and uploads the keymap) and at a later one; then the injector alone: a plain character, one
// with AltGr, and a click, down and up, each sent at once.
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_wlroots
#include "../support/BenchSupport.h"
#include "automation/ScriptEngine.h"
#include "device/EventLog.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/linux/system/SteadyThreadClock.h"
#include "platform/linux/wayland/KeyCodeInputInjector.h"
#include "platform/linux/wayland/WlrootsVirtualDevices.h"
#include "platform/linux/wayland/XkbCharacterMap.h"
#include "support/SwayHeadless.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace pinkeys;
using Steady = std::chrono::steady_clock;

using pinkeys::bench::HandleEventsUntil;
using pinkeys::bench::MeanCallMs;
using pinkeys::bench::Percentile;
using pinkeys::bench::PrintPercentiles;

namespace {

double Ms(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The devices of the runs, noting when each key call was handed over.
class TimedDevices : public VirtualInputDevices {
public:
    explicit TimedDevices(std::shared_ptr<WlrootsVirtualDevices> devices) : devices_(std::move(devices)) {}
    void sendKeys(const std::vector<std::pair<unsigned, bool>>& keys) override {
        devices_->sendKeys(keys);
        const std::lock_guard lock(mutex_);
        for (const auto& [key, down] : keys)
            sent.push_back({Steady::now(), key, down});
    }
    void movePointerTo(QPoint pixel, const PointerArea& area) override {
        devices_->movePointerTo(pixel, area);
    }
    void setLeftButton(bool down) override { devices_->setLeftButton(down); }
    struct Sent {
        Steady::time_point time;
        unsigned key;
        bool down;
    };
    std::vector<Sent> taken() {
        const std::lock_guard lock(mutex_);
        return std::exchange(sent, {});
    }

private:
    std::shared_ptr<WlrootsVirtualDevices> devices_;
    std::mutex mutex_;
    std::vector<Sent> sent;
};

} // namespace

int main(int argc, char** argv) {
    const SwayHeadless sway;
    if (!sway.running()) {
        std::fprintf(stderr, "bench_wlroots: %s\n", qPrintable(sway.error()));
        return 1;
    }
    sway.exportEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    XkbRuleNames names;
    names.layout = QStringLiteral("de");
    QString error;
    std::optional<XkbCharacterMap> map = XkbCharacterMap::fromNames(names, "C.UTF-8", &error);
    if (!map) {
        std::fprintf(stderr, "bench_wlroots: %s\n", qPrintable(error));
        return 1;
    }
    const auto keymap = std::make_shared<const XkbCharacterMap>(std::move(*map));
    const PointerArea area{QRect(0, 0, 1280, 720), QPoint(0, 0)};
    constexpr std::chrono::seconds Timeout(2);
    constexpr int Keys = 200;
    constexpr int Starts = 30;

    FakeClock clock;
    EventLog eventLog(clock);
    SteadyThreadClock threadClock;
    // A run of one key through a factory; the time from its start to the key handed over.
    const auto firstKey = [&](const InputInjectorFactory& factory, TimedDevices*& timed) {
        ScriptEngine runner(eventLog, clock,
                            {factory, std::make_shared<FakeProgramLauncher>(threadClock),
                             std::make_shared<SteadyThreadClock>()});
        const Steady::time_point start = Steady::now();
        runner.start({QStringLiteral("按下键盘 |a|0")});
        HandleEventsUntil([&runner] { return runner.runningCount() == 0; });
        const std::vector<TimedDevices::Sent> sent =
            timed ? timed->taken() : std::vector<TimedDevices::Sent>{};
        return sent.empty() ? NAN : Ms(start, sent.front().time);
    };

    // 1. From a run's start to its first key: with a new connection each time, and on a kept one.
    {
        std::vector<double> cold, warm;
        std::shared_ptr<TimedDevices> kept;
        for (int i = 0; i < Starts; ++i) {
            TimedDevices* timed = nullptr;
            std::shared_ptr<TimedDevices> own;
            const InputInjectorFactory connecting = [&]() -> std::unique_ptr<InputInjector> {
                QString connectError;
                auto devices = WlrootsVirtualDevices::connect(keymap->keymapText(), &connectError, Timeout);
                if (!devices)
                    return nullptr;
                own = std::make_shared<TimedDevices>(devices);
                timed = own.get();
                return std::make_unique<KeyCodeInputInjector>(own, keymap, area);
            };
            cold.push_back(firstKey(connecting, timed));
            if (!kept)
                kept = own;
            TimedDevices* keptTimed = kept.get();
            warm.push_back(firstKey(
                [&]() -> std::unique_ptr<InputInjector> {
                    return std::make_unique<KeyCodeInputInjector>(kept, keymap, area);
                },
                keptTimed));
        }
        PrintPercentiles("run start to first key, new connection", cold, 44);
        PrintPercentiles("run start to first key, kept connection", warm, 44);
    }

    // 2. Key steps without delays through the script engine, on one connection.
    auto devices = WlrootsVirtualDevices::connect(keymap->keymapText(), &error, Timeout);
    if (!devices) {
        std::fprintf(stderr, "bench_wlroots: %s\n", qPrintable(error));
        return 1;
    }
    auto timed = std::make_shared<TimedDevices>(devices);
    {
        ScriptEngine runner(eventLog, clock,
                            {[timed, keymap, area]() -> std::unique_ptr<InputInjector> {
                                 return std::make_unique<KeyCodeInputInjector>(timed, keymap, area);
                             },
                             std::make_shared<FakeProgramLauncher>(threadClock),
                             std::make_shared<SteadyThreadClock>()});
        QStringList lines;
        for (int i = 0; i < Keys; ++i)
            lines << QStringLiteral("按下键盘 |a|0");
        runner.start(lines);
        HandleEventsUntil([&runner] { return runner.runningCount() == 0; });
        const std::vector<TimedDevices::Sent> sent = timed->taken();
        std::vector<double> holds, gaps;
        for (std::size_t i = 0; i + 1 < sent.size(); i += 2) {
            holds.push_back(Ms(sent[i].time, sent[i + 1].time) - 20.0);
            if (i + 2 < sent.size())
                gaps.push_back(Ms(sent[i + 1].time, sent[i + 2].time));
        }
        std::printf("key steps without delay through the script engine, %zu key events\n", sent.size());
        PrintPercentiles("hold overshoot", holds, 44);
        PrintPercentiles("release to next press", gaps, 44);
        std::printf("%-44s %.3f ms\n", "one key step beyond its hold, p50",
                    Percentile(holds, 50) + Percentile(gaps, 50));
    }

    // 3. The injector alone, each call sent at once.
    {
        KeyCodeInputInjector injector(devices, keymap, area);
        std::printf("%-44s %.4f ms\n", "character a down and up", MeanCallMs([&] {
                        injector.characterDown(U'a');
                        injector.characterUp(U'a');
                    }));
        std::printf("%-44s %.4f ms\n", "character @ (AltGr+Q) down and up", MeanCallMs([&] {
                        injector.characterDown(U'@');
                        injector.characterUp(U'@');
                    }));
        std::printf("%-44s %.4f ms\n", "move and click down and up", MeanCallMs([&] {
                        injector.movePointer(100, 100);
                        injector.leftButtonDown();
                        injector.leftButtonUp();
                    }));
    }
    std::printf("connection still up after the runs: %s\n", devices->lost() ? "no" : "yes");
    return 0;
}
