// Plug-in to identity request on the wire: the simulator publishes its device ("plug"), the tool sees it,
// rebuilds its device list and sends the identity request, which the simulator prints as a "recv 22" line.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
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

} // namespace

// Arguments: [rounds, default 10]
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 10;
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
    devsim.start(QStringLiteral(DEVSIM_BIN), {});
    tool.start(QStringLiteral(PINKEYS_BIN),
               {QStringLiteral("--devsim"), QStringLiteral("--app-dir"), appDir.path()});
    QByteArray seen;
    if (!devsim.waitForStarted() || !tool.waitForStarted() || !WaitForRequests(devsim, seen, 1, 20000)) {
        std::fprintf(stderr, "bench_plug: the tool did not find the simulator\n");
        return 1;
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
