// Plug-in to identity request on the wire: the simulator publishes its device ("plug"), the tool sees it,
// rebuilds its device list and sends the identity request, which the simulator prints as a "recv 22" line.
// With --storm N: N unplug/plug cycles without a pause, each awaited to its identity request, and the
// tool's threads, open files and resident memory before and after.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Waits until the simulator has printed `count` identity requests in all; false on time-out.
bool WaitForRequests(QProcess& devsim, QByteArray& seen, int count, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (seen.count("recv 22 00 00 22") < count) {
        const int left = timeoutMs - static_cast<int>(timer.elapsed());
        if (left <= 0 || !devsim.waitForReadyRead(left))
            return false;
        seen += devsim.readAllStandardOutput();
    }
    return true;
}

struct ProcessFigures {
    long threads = -1;
    long rssKiB = -1;
    long fds = -1;
};

ProcessFigures FiguresOf(qint64 pid) {
    ProcessFigures figures;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Threads:"))
                figures.threads = line.mid(8).trimmed().toLong();
            else if (line.startsWith("VmRSS:"))
                figures.rssKiB = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    figures.fds = static_cast<long>(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                                        .size());
    return figures;
}

void PrintFigures(const char* when, const ProcessFigures& f) {
    std::printf("%s: threads %ld, open files %ld, RSS %ld KiB\n", when, f.threads, f.fds, f.rssKiB);
}

} // namespace

// Arguments: [rounds, default 10] or --storm N
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool storm = argc > 1 && std::strcmp(argv[1], "--storm") == 0;
    const char* count = argc > (storm ? 2 : 1) ? argv[storm ? 2 : 1] : nullptr;
    const int rounds = count ? std::max(std::atoi(count), 1) : 10;
    QTemporaryDir runtime;
    QTemporaryDir appDir;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    QProcess tool;
    QProcess devsim;
    tool.setProcessEnvironment(env);
    devsim.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    devsim.setReadChannel(QProcess::StandardOutput);
    devsim.setStandardErrorFile(QProcess::nullDevice());
    devsim.start(QStringLiteral(DEVSIM_BIN), {});
    tool.start(QStringLiteral(PINKEYS_BIN),
               {QStringLiteral("--devsim"), QStringLiteral("--app-dir"), appDir.path()});
    QByteArray seen;
    if (!devsim.waitForStarted() || !tool.waitForStarted() || !WaitForRequests(devsim, seen, 1, 20000)) {
        std::fprintf(stderr, "bench_plug: the tool did not find the simulator\n");
        return 1;
    }

    if (storm) {
        QThread::msleep(500); // the tool's start-up settles
        const ProcessFigures start = FiguresOf(tool.processId());
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            // Only what follows this cycle's plug counts; an unfinished line is kept.
            seen = seen.mid(seen.lastIndexOf('\n') + 1);
            devsim.write("unplug\nplug\n");
            if (!WaitForRequests(devsim, seen, 1, 10000)) {
                std::fprintf(stderr, "bench_plug: no identity request after cycle %d\n", i + 1);
                return 1;
            }
        }
        const double seconds = static_cast<double>(timer.elapsed()) / 1000;
        QThread::msleep(500);
        const ProcessFigures end = FiguresOf(tool.processId());
        devsim.write("quit\n");
        devsim.waitForFinished(3000);
        tool.terminate();
        tool.waitForFinished(3000);
        std::printf("%d unplug/plug cycles in %.1f s (%.1f ms each)\n", rounds, seconds,
                    seconds * 1000 / rounds);
        PrintFigures("tool at start", start);
        PrintFigures("tool at end  ", end);
        return 0;
    }

    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        devsim.write("unplug\n");
        devsim.waitForBytesWritten();
        QThread::msleep(300); // the tool sees the device go before it comes back
        const int before = static_cast<int>(seen.count("recv 22 00 00 22"));
        QElapsedTimer timer;
        timer.start();
        devsim.write("plug\n");
        devsim.waitForBytesWritten();
        if (!WaitForRequests(devsim, seen, before + 1, 5000)) {
            std::fprintf(stderr, "bench_plug: no identity request after plug %d\n", i + 1);
            return 1;
        }
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    devsim.write("quit\n");
    devsim.waitForFinished(3000);
    tool.terminate();
    tool.waitForFinished(3000);

    std::sort(ms.begin(), ms.end());
    std::printf("plug to identity request on the wire, %d rounds: median %.2f ms, min %.2f ms, max %.2f ms\n",
                rounds, ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
