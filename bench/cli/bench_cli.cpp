// bench_cli [RUNS] [-- COMMAND ARGS...]: the wall time of a pinkeys command as fresh processes (default
// `pinkeys list`), beside the floor: this program started as a bare QCoreApplication that exits at once.
// Runs alternate (command, floor, command, ...) so that a drift of the machine's speed hits both; prints
// min, median and max in milliseconds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double RunOnce(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(60000);
    return double(timer.nsecsElapsed()) / 1e6;
}

void Print(const char* name, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-28s min %7.2f ms  median %7.2f ms  max %7.2f ms  (%zu runs)\n", name, times.front(),
                times[times.size() / 2], times.back(), times.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--bare") == 0) {
        QCoreApplication bare(argc, argv);
        return 0;
    }
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    int runs = 30;
    if (!arguments.isEmpty() && arguments.first() != QLatin1String("--"))
        runs = std::max(1, arguments.takeFirst().toInt());
    QStringList command{QStringLiteral("list")};
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--"))
        command = arguments.mid(1);

    const QString self = QCoreApplication::applicationFilePath();
    // Warm the caches of both first.
    RunOnce(QStringLiteral(PINKEYS_BIN), command);
    RunOnce(self, {QStringLiteral("--bare")});
    std::vector<double> commandTimes;
    std::vector<double> floorTimes;
    for (int i = 0; i < runs; ++i) {
        commandTimes.push_back(RunOnce(QStringLiteral(PINKEYS_BIN), command));
        floorTimes.push_back(RunOnce(self, {QStringLiteral("--bare")}));
    }
    Print(qPrintable(QStringLiteral("pinkeys ") + command.join(QLatin1Char(' '))), commandTimes);
    Print("bare QCoreApplication", floorTimes);
    return 0;
}
