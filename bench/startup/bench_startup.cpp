// Start-up to first paint: the main window as the program builds it (window, device link with the
// hidraw controller, hot key, FormCreate) against a bare QWidget of the same size. Each start is a fresh
// process; the figure is the median of 10. Run:
//   bench_startup                 offscreen, and also the X display named by $DISPLAY if there is one
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_startup
// Wall time counts from the spawn to the child's report (exec, loading, Qt set-up, first paint);
// in-process time from main() to the first paint event.
#include "app/FormCreate.h"
#include "device/DeviceLink.h"
#include "keyconfig/PinSlots.h"
#include "platform/linux/HidrawController.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/X11GlobalHotkey.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Runs = 10;
using SteadyClock = std::chrono::steady_clock;

// Reports the first paint of the watched window on stdout and ends the program.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(SteadyClock::time_point start) : start_(start) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            const auto us =
                std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start_);
            std::printf("painted %lld\n", static_cast<long long>(us.count()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    SteadyClock::time_point start_;
    bool seen_ = false;
};

int RunChild(int argc, char** argv, bool form, SteadyClock::time_point start) {
    QApplication app(argc, argv);
    FirstPaint firstPaint(start);
    if (!form) {
        QWidget bare;
        bare.resize(540, 610);
        bare.installEventFilter(&firstPaint);
        bare.show();
        return app.exec();
    }
    pinkeys::SystemClock clock;
    pinkeys::TForm1 window(true, clock);
    window.installEventFilter(&firstPaint);
    pinkeys::PinSlots pinSlots;
    pinkeys::HidrawController controller;
    pinkeys::DeviceLink link(window, controller);
    pinkeys::X11GlobalHotkey hotkey;
    pinkeys::FormCreate(window, pinSlots, hotkey);
    pinkeys::ShowMainWindow(window);
    const int exitCode = app.exec();
    pinkeys::FormDestroy(hotkey);
    return exitCode;
}

struct Sample {
    double wallMs;
    double inProcessMs;
};

bool Spawn(const QString& program, const QString& platform, const char* kind, Sample* sample) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer wall;
    wall.start();
    child.start(program, {QStringLiteral("--child"), QString::fromLatin1(kind)});
    QByteArray line;
    while (!line.contains('\n') && child.waitForReadyRead(20000))
        line += child.readAllStandardOutput();
    const qint64 wallNs = wall.nsecsElapsed();
    child.waitForFinished(20000);
    long long us = 0;
    if (std::sscanf(line.constData(), "painted %lld", &us) != 1)
        return false;
    *sample = {wallNs / 1e6, us / 1e3};
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int RunDriver(const QString& program) {
    QStringList platforms{QStringLiteral("offscreen")};
    if (qEnvironmentVariableIsSet("DISPLAY"))
        platforms << QStringLiteral("xcb");
    std::printf("start-up to first paint, median of %d fresh processes (min-max), ms\n", Runs);
    std::printf("%-10s %-8s %26s %26s\n", "platform", "window", "wall (spawn to paint)",
                "in-process (main to paint)");
    for (const QString& platform : platforms) {
        for (const char* kind : {"TForm1", "QWidget"}) {
            std::vector<double> wall, inProcess;
            for (int i = 0; i < Runs; ++i) {
                Sample sample{};
                if (!Spawn(program, platform, kind, &sample)) {
                    std::fprintf(stderr, "bench_startup: the %s child on %s did not paint\n", kind,
                                 qPrintable(platform));
                    return 1;
                }
                wall.push_back(sample.wallMs);
                inProcess.push_back(sample.inProcessMs);
            }
            const auto [wallMin, wallMax] = std::minmax_element(wall.begin(), wall.end());
            const auto [inMin, inMax] = std::minmax_element(inProcess.begin(), inProcess.end());
            std::printf("%-10s %-8s %8.1f (%6.1f-%6.1f)    %8.1f (%6.1f-%6.1f)\n", qPrintable(platform), kind,
                        Median(wall), *wallMin, *wallMax, Median(inProcess), *inMin, *inMax);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const auto start = SteadyClock::now();
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv, std::strcmp(argv[2], "TForm1") == 0, start);
    return RunDriver(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}
