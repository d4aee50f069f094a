// A flapping simulated device: every connection gets a valid hello and is then closed ("close") or sent a
// frame of an unknown type ("bad"). Prints the tool's CPU use, the lines it writes to its log file and the
// connections it makes per second, measured over the given time after a start-up pause.
#include "devsim/protocol/DevsimProtocol.h"
#include "devsim/protocol/DevsimSocketFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace pinkeys;

namespace {

// User and system CPU time of a process in clock ticks; -1 when it cannot be read.
long long CpuTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which ends with the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

qsizetype LineCount(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

} // namespace

// Arguments: [close|bad, default close] [seconds, default 10] [pinkeys binary, default the one built here]
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool bad = argc > 1 && std::strcmp(argv[1], "bad") == 0;
    const int seconds = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 10;
    QTemporaryDir runtime;
    QTemporaryDir appDir;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    if (!prepareDevsimSocketFolder()) {
        std::fprintf(stderr, "bench_flap: cannot make the socket folder\n");
        return 1;
    }

    QLocalServer flapper;
    if (!flapper.listen(devsimSocketFolder() + QStringLiteral("/flapper"))) {
        std::fprintf(stderr, "bench_flap: cannot listen\n");
        return 1;
    }
    const QByteArray hello = encodeDevsimFrame(DevsimFrameType::Hello, encodeDevsimHello({}));
    long long connections = 0;
    QObject::connect(&flapper, &QLocalServer::newConnection, &flapper, [&] {
        while (QLocalSocket* socket = flapper.nextPendingConnection()) {
            ++connections;
            socket->write(hello);
            if (bad)
                socket->write(QByteArray("\x09\x01\x00x", 4));
            socket->flush();
            socket->disconnectFromServer();
            socket->deleteLater();
        }
    });

    const QString logFile = runtime.filePath(QStringLiteral("pinkeys.log"));
    QProcess tool;
    tool.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(runtime.filePath(QStringLiteral("stderr")));
    tool.start(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(PINKEYS_BIN),
               {QStringLiteral("--devsim"), QStringLiteral("--app-dir"), appDir.path(),
                QStringLiteral("--log-file"), logFile});
    if (!tool.waitForStarted()) {
        std::fprintf(stderr, "bench_flap: the tool did not start\n");
        return 1;
    }

    long long ticks0 = 0;
    long long connections0 = 0;
    qsizetype lines0 = 0;
    qsizetype errors0 = 0;
    const QString errors = runtime.filePath(QStringLiteral("stderr"));
    QTimer::singleShot(3000, &app, [&] {
        ticks0 = CpuTicks(tool.processId());
        connections0 = connections;
        lines0 = LineCount(logFile);
        errors0 = LineCount(errors);
    });
    QTimer::singleShot(3000 + seconds * 1000, &app, [&] {
        const double tck = static_cast<double>(::sysconf(_SC_CLK_TCK));
        const double cpu = static_cast<double>(CpuTicks(tool.processId()) - ticks0) / tck / seconds * 100;
        std::printf("%s after the hello, %d s: tool CPU %.1f %%, log-file lines %.1f/s, standard error lines "
                    "%.1f/s, connections %.1f/s\n",
                    bad ? "bad frame" : "closed", seconds, cpu,
                    static_cast<double>(LineCount(logFile) - lines0) / seconds,
                    static_cast<double>(LineCount(errors) - errors0) / seconds,
                    static_cast<double>(connections - connections0) / seconds);
        tool.terminate();
        tool.waitForFinished(3000);
        app.quit();
    });
    return app.exec();
}
