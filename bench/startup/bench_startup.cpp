// Start-up to first paint: the main window as the program builds it (window, device link with the
// hidraw controller, hot key, FormCreate) in Chinese (with Qt's own Chinese texts) and in English (the
// tool's English translation), against a bare QWidget of the same size. Each start is a fresh process;
// the figure is the median of 10; "language" is the time InstallUiLanguage took. Run:
//   bench_startup                 offscreen, and also the X display named by $DISPLAY if there is one
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_startup
// Wall time counts from the spawn to the child's report (exec, loading, Qt set-up, first paint);
// in-process time from main() to the first paint event.
#include "app/FormCreate.h"
#include "device/DeviceIds.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "i18n/UiLanguage.h"
#include "keyconfig/PinSlots.h"
#include "platform/linux/hid/HidrawController.h"
#include "platform/linux/system/SystemClock.h"
#include "platform/linux/x11/X11GlobalHotkey.h"
#include "ui/DeviceListBinding.h"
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
    FirstPaint(SteadyClock::time_point start, long long languageUs)
        : start_(start), languageUs_(languageUs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            const auto us =
                std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start_);
            std::printf("painted %lld %lld\n", static_cast<long long>(us.count()), languageUs_);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    SteadyClock::time_point start_;
    long long languageUs_;
    bool seen_ = false;
};

// kind: "zh" or "en" for the main window in that language, anything else for the bare widget.
int RunChild(int argc, char** argv, const QString& kind, SteadyClock::time_point start) {
    QApplication app(argc, argv);
    long long languageUs = 0;
    const bool form = kind == QLatin1String("zh") || kind == QLatin1String("en");
    if (form) {
        const auto before = SteadyClock::now();
        if (!pinkeys::InstallUiLanguage(app, kind == QLatin1String("en") ? pinkeys::UiLanguage::English
                                                                         : pinkeys::UiLanguage::Chinese))
            std::fprintf(stderr, "bench_startup: no translation for %s\n", qPrintable(kind));
        languageUs =
            std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - before).count();
    }
    FirstPaint firstPaint(start, languageUs);
    if (!form) {
        QWidget bare;
        bare.resize(540, 610);
        bare.installEventFilter(&firstPaint);
        bare.show();
        return app.exec();
    }
    pinkeys::SystemClock clock;
    pinkeys::EventLog eventLog(clock);
    pinkeys::TForm1 window(true, eventLog);
    window.installEventFilter(&firstPaint);
    pinkeys::PinSlots pinSlots;
    pinkeys::HidrawController controller(pinkeys::HidIds{pinkeys::DeviceVendorId, pinkeys::DeviceProductId});
    pinkeys::DeviceSession session(controller, eventLog);
    pinkeys::DeviceListBinding deviceList(window, session);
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
    double languageMs;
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
    long long languageUs = 0;
    if (std::sscanf(line.constData(), "painted %lld %lld", &us, &languageUs) != 2)
        return false;
    *sample = {wallNs / 1e6, us / 1e3, languageUs / 1e3};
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
    std::printf("%-10s %-10s %26s %26s %26s\n", "platform", "window", "wall (spawn to paint)",
                "in-process (main to paint)", "language (load)");
    for (const QString& platform : platforms) {
        for (const char* kind : {"zh", "en", "QWidget"}) {
            std::vector<double> wall, inProcess, language;
            for (int i = 0; i < Runs; ++i) {
                Sample sample{};
                if (!Spawn(program, platform, kind, &sample)) {
                    std::fprintf(stderr, "bench_startup: the %s child on %s did not paint\n", kind,
                                 qPrintable(platform));
                    return 1;
                }
                wall.push_back(sample.wallMs);
                inProcess.push_back(sample.inProcessMs);
                language.push_back(sample.languageMs);
            }
            const auto [wallMin, wallMax] = std::minmax_element(wall.begin(), wall.end());
            const auto [inMin, inMax] = std::minmax_element(inProcess.begin(), inProcess.end());
            const auto [languageMin, languageMax] = std::minmax_element(language.begin(), language.end());
            const QString window = QString::fromLatin1(kind) == QLatin1String("QWidget")
                                       ? QStringLiteral("QWidget")
                                       : QStringLiteral("TForm1 ") + QString::fromLatin1(kind);
            std::printf("%-10s %-10s %8.1f (%6.1f-%6.1f)    %8.1f (%6.1f-%6.1f)    %8.2f (%6.2f-%6.2f)\n",
                        qPrintable(platform), qPrintable(window), Median(wall), *wallMin, *wallMax,
                        Median(inProcess), *inMin, *inMax, Median(language), *languageMin, *languageMax);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const auto start = SteadyClock::now();
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv, QString::fromLatin1(argv[2]), start);
    return RunDriver(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}
