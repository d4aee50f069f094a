// Start-up to first paint: the whole program as it ships (PinkeysMain: options, translations, app
// folder, tray icon, device link, hot key, every binding), the main window alone as FormCreate builds it
// in Chinese and in English, and the floor: a bare Qt window of the same size with one Chinese label.
// Each start is a fresh process; the figures are the median of 10. Wall time counts from the spawn to
// the child's report of its first paint (exec, loading, Qt set-up, first paint); in-process time from
// main() to the first paint event; CPU time is the child's (all threads, user and system) from exec to
// the first paint, dynamic linking included; RSS is the peak resident set half a second after the first
// paint, so that work put off until after the paint counts as well. Run:
//   bench_startup                 offscreen, and also the X display named by $DISPLAY if there is one
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_startup
// Instructions to the first paint, steadier than time on a busy machine: one child under callgrind, whose
// first dump (callgrind.out.N.1) ends at the first paint:
//   QT_QPA_PLATFORM=xcb valgrind --tool=callgrind bench_startup --child program   (or zh, en, floor)
#include "app/CompositionRoot.h"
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
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Runs = 10;
using SteadyClock = std::chrono::steady_clock;

constexpr int SettleMs = 500;

// CPU time of this process (all threads, user and system) since it was started, microseconds.
long long CpuUs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

// The peak resident set of this process, KiB.
long long PeakRssKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Reports the first paint of the watched window on stdout, then the peak RSS once the start-up has
// settled, and ends the program.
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
            const long long cpuUs = CpuUs();
#ifdef CALLGRIND_DUMP_STATS_AT
            // Under callgrind (--child KIND), the instructions up to the first paint are a dump of their own.
            CALLGRIND_DUMP_STATS_AT("first paint");
#endif
            std::printf("painted %lld %lld %lld\n", static_cast<long long>(us.count()), languageUs_, cpuUs);
            std::fflush(stdout);
            QTimer::singleShot(SettleMs, qApp, [] {
                std::printf("rss %lld\n", PeakRssKib());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    SteadyClock::time_point start_;
    long long languageUs_;
    bool seen_ = false;
};

// The shipped program, with the first-paint report on its main window.
int RunProgram(char* argv0, SteadyClock::time_point start) {
    FirstPaint firstPaint(start, 0);
    pinkeys::ProgramSeams seams = pinkeys::ShippedSeams();
    seams.windowsMade = [&firstPaint](pinkeys::TForm1& form) { form.installEventFilter(&firstPaint); };
    char* argv[] = {argv0, nullptr};
    return pinkeys::PinkeysMain(1, argv, seams);
}

// kind: "zh" or "en" for the main window in that language, "floor" for the bare window.
int RunChild(int argc, char** argv, const QString& kind, SteadyClock::time_point start) {
    if (kind == QLatin1String("program"))
        return RunProgram(argv[0], start);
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
        QLabel label(QStringLiteral("设备ID："), &bare); // untranslated
        label.move(20, 20);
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
    double cpuMs;
    double languageMs;
    double rssMib;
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
    QByteArray output;
    qint64 wallNs = -1;
    while (!output.contains("rss ") || !output.endsWith('\n')) {
        if (!child.waitForReadyRead(20000))
            break;
        output += child.readAllStandardOutput();
        if (wallNs < 0 && output.contains('\n'))
            wallNs = wall.nsecsElapsed();
    }
    child.waitForFinished(20000);
    long long us = 0;
    long long languageUs = 0;
    long long cpuUs = 0;
    long long rssKib = 0;
    if (std::sscanf(output.constData(), "painted %lld %lld %lld\nrss %lld", &us, &languageUs, &cpuUs,
                    &rssKib) != 4)
        return false;
    *sample = {wallNs / 1e6, us / 1e3, cpuUs / 1e3, languageUs / 1e3, rssKib / 1024.0};
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
    double wall, inProcess, cpu, language, rss;
};

int RunDriver(const QString& program) {
    QStringList platforms{QStringLiteral("offscreen")};
    if (qEnvironmentVariableIsSet("DISPLAY"))
        platforms << QStringLiteral("xcb");
    const std::vector<const char*> kinds{"program", "zh", "en", "floor"};
    std::printf("start-up to first paint, median of %d fresh processes (min-max); the kinds take turns\n",
                Runs);
    std::printf("%-10s %-16s %26s %26s %26s %18s %12s\n", "platform", "window", "wall ms (spawn to paint)",
                "in-process ms (main-paint)", "CPU ms (exec to paint)", "peak RSS MiB", "language ms");
    for (const QString& platform : platforms) {
        std::vector<std::vector<Sample>> samples(kinds.size());
        for (int i = 0; i < Runs; ++i) {
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                Sample sample{};
                if (!Spawn(program, platform, kinds[k], &sample)) {
                    std::fprintf(stderr, "bench_startup: the %s child on %s did not paint\n", kinds[k],
                                 qPrintable(platform));
                    return 1;
                }
                samples[k].push_back(sample);
            }
        }
        std::vector<Figures> medians;
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            std::vector<double> wall, inProcess, cpu, language, rss;
            for (const Sample& sample : samples[k]) {
                wall.push_back(sample.wallMs);
                inProcess.push_back(sample.inProcessMs);
                cpu.push_back(sample.cpuMs);
                language.push_back(sample.languageMs);
                rss.push_back(sample.rssMib);
            }
            const auto [wallMin, wallMax] = std::minmax_element(wall.begin(), wall.end());
            const auto [inMin, inMax] = std::minmax_element(inProcess.begin(), inProcess.end());
            const auto [cpuMin, cpuMax] = std::minmax_element(cpu.begin(), cpu.end());
            const auto [rssMin, rssMax] = std::minmax_element(rss.begin(), rss.end());
            medians.push_back({Median(wall), Median(inProcess), Median(cpu), Median(language), Median(rss)});
            const QString kind = QString::fromLatin1(kinds[k]);
            const QString window = kind == QLatin1String("program") ? QStringLiteral("pinkeys")
                                   : kind == QLatin1String("floor") ? QStringLiteral("QWidget+QLabel")
                                                                    : QStringLiteral("TForm1 ") + kind;
            std::printf("%-10s %-16s %8.1f (%6.1f-%6.1f)    %8.1f (%6.1f-%6.1f)    %8.1f (%6.1f-%6.1f)    "
                        "%5.1f (%4.1f-%4.1f) %8.2f\n",
                        qPrintable(platform), qPrintable(window), medians.back().wall, *wallMin, *wallMax,
                        medians.back().inProcess, *inMin, *inMax, medians.back().cpu, *cpuMin, *cpuMax,
                        medians.back().rss, *rssMin, *rssMax, medians.back().language);
        }
        const Figures& whole = medians.front();
        const Figures& floor = medians.back();
        std::printf("%-10s pinkeys/floor: wall %.2fx, in-process %.2fx, CPU %.2fx, peak RSS %.2fx\n",
                    qPrintable(platform), whole.wall / floor.wall, whole.inProcess / floor.inProcess,
                    whole.cpu / floor.cpu, whole.rss / floor.rss);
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
