// Prints, for a script of four 1 MiB lines and one of 1.4 million short lines just under the 16 MiB
// limit: the GUI thread's longest stall (a 5 ms timer on the GUI thread notes every gap between its
// ticks; on a busy machine they include time the thread waited for a processor, so the processor
// time of the GUI thread's longest event is printed too) while a pin's run loads the file on its own thread, shows it in the list and runs it, and
// while the editor's "文件加载" and "演示执行" load and run it; how long each run took; and the
// process's memory: before, at its peak during each run, after the run and after the list is cleared.
// The runs inject into a recording fake and wait on a clock that does not really wait; the event log
// goes to the window and to a log file, as in the tool.
// Run from a release build: QT_QPA_PLATFORM=offscreen build-release/bin/bench_scriptrun [N]
// (N short lines instead of as many as the limit takes).
#include "../support/BenchSupport.h"
#include "app/LogFileWriter.h"
#include "automation/ScriptEngine.h"
#include "core/LogLine.h"
#include "core/ScriptFile.h"
#include "device/EventLog.h"
#include "platform/AppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeInputInjector.h"
#include "platform/fake/FakeProgramLauncher.h"
#include "platform/fake/FakeThreadClock.h"
#include "platform/fake/ScriptedDialogs.h"
#include "ui/ScriptEditorBinding.h"
#include "ui/ScriptList.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include <malloc.h>
#include <time.h>

using namespace pinkeys;

using pinkeys::bench::HandleEventsUntil;

namespace {

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

double MiB(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

// Starts the peak (VmHWM) afresh from the present size.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Notes the longest gap between the ticks of a 5 ms timer on the GUI thread.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(Interval);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    // The longest time the GUI thread handled nothing else, in ms (the timer's own interval taken off).
    double stop() {
        timer_.stop();
        return std::max(0.0, static_cast<double>(longest_) / 1e6 - Interval);
    }

private:
    static constexpr int Interval = 5;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// The processor time the calling thread has used, in ms.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Measures the processor time of every event the GUI thread handles from its event loop and keeps the
// largest: what holds the GUI thread, unlike the stall probe's wall-clock gaps, does not depend on how
// busy the rest of the machine is.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0)
            return QApplication::notify(receiver, event);
        ++depth_;
        const double cpuStart = ThreadCpuMs();
        const QString what = QStringLiteral("%1 \"%2\" event %3")
                                 .arg(QString::fromLatin1(receiver->metaObject()->className()),
                                      receiver->objectName())
                                 .arg(static_cast<int>(event->type()));
        bool handled = false;
        try {
            handled = QApplication::notify(receiver, event);
        } catch (...) {
            --depth_;
            throw;
        }
        --depth_;
        const double ms = ThreadCpuMs() - cpuStart;
        if (ms > slowestMs) {
            slowestMs = ms;
            slowest = what;
        }
        return handled;
    }

    double slowestMs = 0;
    QString slowest;

private:
    int depth_ = 0;
};

TimingApplication* App() {
    return static_cast<TimingApplication*>(QCoreApplication::instance());
}

// The tool's window, event log and log file, script engine and editor, over fakes for input, programs,
// dialogs and both clocks.
struct Tool {
    explicit Tool(const QString& logPath)
        : eventLog(clock), form(true, eventLog), threadClock(std::make_shared<FakeThreadClock>()),
          engine(eventLog, clock,
                 {input.factory(*threadClock), std::make_shared<FakeProgramLauncher>(*threadClock), threadClock}),
          editor(form, engine, dialogs, clock) {
        QString error;
        logFile.open(logPath, &error);
        QObject::connect(&eventLog, &EventLog::recorded, &eventLog, [this](const LogRecord& record) {
            logFile.writeLine(FormatLogLine(record.time, record.text));
        });
    }
    FakeClock clock;
    EventLog eventLog;
    LogFileWriter logFile;
    TForm1 form;
    ScriptedDialogs dialogs;
    InjectedInput input;
    std::shared_ptr<FakeThreadClock> threadClock;
    ScriptEngine engine;
    ScriptEditorBinding editor;
};

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "bench_scriptrun: cannot write %s\n", qPrintable(path));
}

struct Figures {
    double stallMs;
    QString slowestEvent;
    double seconds;
    long peakKiB;
};

// Runs `start` and handles events until every run has ended, with the stall probe and the peak reset.
template <class Start> Figures Measure(Tool& tool, Start start) {
    StallProbe probe;
    ResetPeak();
    App()->slowestMs = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    probe.start();
    start();
    HandleEventsUntil([&tool] { return tool.engine.runningCount() == 0; }, 5);
    // What the runs logged last reaches Memo1.
    QEventLoop settle;
    QTimer::singleShot(2 * TForm1::LogFlushMs, &settle, &QEventLoop::quit);
    settle.exec();
    const double stall = probe.stop();
    return {stall,
            QStringLiteral("%1 ms in %2").arg(App()->slowestMs, 0, 'f', 1).arg(App()->slowest),
            static_cast<double>(elapsed.nsecsElapsed()) / 1e9, StatusKiB("VmHWM")};
}

void Scenario(const char* name, const QByteArray& bytes, int pinCode) {
    QTemporaryDir dir;
    SetAppDirOverride(dir.path());
    const QString path = dir.filePath(PinScriptFileName(pinCode));
    WriteFile(path, bytes);
    const double fileMiB = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    const long before = StatusKiB("VmRSS");
    std::printf("%s: %.2f MiB file\n", name, fileMiB);
    {
        Tool tool(dir.filePath("pinkeys.log"));
        tool.form.show();
        QCoreApplication::processEvents();
        const long ready = StatusKiB("VmRSS");

        const auto report = [&](const char* what, const Figures& f) {
            const long after = StatusKiB("VmRSS");
            std::printf("  %-34s longest GUI stall %7.1f ms   run %6.2f s   peak +%6.1f MiB (%.2fx file)   "
                        "after +%6.1f MiB\n",
                        what, f.stallMs, f.seconds, MiB(f.peakKiB - ready), MiB(f.peakKiB - ready) / fileMiB,
                        MiB(after - ready));
            std::printf("  %-34s largest GUI thread CPU time of one event: %s\n", "", qPrintable(f.slowestEvent));
        };
        report("device's pin run", Measure(tool, [&] { tool.engine.runPinScript(pinCode); }));
        tool.clock.advance(1000);

        tool.dialogs.queueFileName(path);
        report("editor: load, then run", Measure(tool, [&] {
                   tool.form.btnload->click();
                   HandleEventsUntil([&tool] { return tool.form.btnload->isEnabled(); }, 5);
                   tool.form.btnRun->click();
               }));
        std::printf("  list rows %d, Memo1 lines %d\n", tool.form.ListBox1->count(),
                    tool.form.Memo1->document()->blockCount());

        StallProbe probe;
        probe.start();
        tool.form.btnClr->click();
        QCoreApplication::processEvents();
        const long cleared = StatusKiB("VmRSS");
        tool.form.Memo1DblClick();
        QCoreApplication::processEvents();
        const long logCleared = StatusKiB("VmRSS");
        malloc_trim(0);
        const long trimmed = StatusKiB("VmRSS");
        std::printf("  after the list is cleared +%.1f MiB; also the log cleared +%.1f MiB; after malloc_trim "
                    "+%.1f MiB (stall of the clearing %.1f ms)\n",
                    MiB(cleared - ready), MiB(logCleared - ready), MiB(trimmed - ready), probe.stop());
    }
    malloc_trim(0);
    std::printf("  the tool gone: +%.1f MiB against before it was made\n", MiB(StatusKiB("VmRSS") - before));
    SetAppDirOverride({});
}

QByteArray LongLines() {
    const QByteArray mib(1024 * 1024, 'a');
    QByteArray bytes;
    for (const char* op : {"无操作 ||", "按下键盘 |", "打开文件/网址 |", "未知 |"}) {
        const QString words = QString::fromUtf8(op);
        bytes += EncodeScriptFile({words}).chopped(2);
        bytes += mib;
        bytes += "|0\r\n";
    }
    // A delay field of a megabyte that is no number ends the run.
    bytes += EncodeScriptFile({QString::fromUtf8("无操作 ||")}).chopped(2) + mib + "x\r\n";
    return bytes;
}

// Short lines up to the size limit, or `count` of them.
QByteArray ShortLines(qsizetype count) {
    const QByteArray line = EncodeScriptFile({QString::fromUtf8("无操作 ||0")});
    QByteArray bytes;
    if (count <= 0)
        count = (MaxScriptFileBytes - 1) / line.size();
    bytes.reserve(count * line.size());
    for (qsizetype i = 0; i < count; ++i)
        bytes += line;
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TimingApplication app(argc, argv);
    // bench_scriptrun [N]: N short lines instead of as many as the size limit takes.
    const qsizetype shortCount = argc > 1 ? QByteArray(argv[1]).toLongLong() : 0;
    Scenario("four 1 MiB lines and a fifth whose 1 MiB delay is no number", LongLines(), 7);
    const QByteArray shortLines = ShortLines(shortCount);
    std::printf("(%lld lines)\n", static_cast<long long>(shortLines.count('\n')));
    Scenario("short lines up to the limit", shortLines, 8);
    return 0;
}
