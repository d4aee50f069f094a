// Prints the time of one unlock password check (median and range of 15), and the context switches of
// the idle process over 10 s: a bare window, then the same with the tray icon shown in a tray. Run:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-release/bin/bench_tray
// The tray is trayer, started here; without trayer (or a display) only the password check is measured.
#include "app/CompositionRoot.h"
#include "app/UnlockPassword.h"
#include "platform/linux/qt/QtTrayIcon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Checks = 15;
constexpr int IdleSeconds = 10;

void PasswordCheck() {
    QTemporaryDir dir;
    pinkeys::UnlockPassword setting(dir.filePath(QStringLiteral("pinkeys.conf")));
    QString error;
    if (!setting.set(QStringLiteral("s3cret"), &error)) {
        std::printf("cannot write the setting: %s\n", qPrintable(error));
        return;
    }
    std::vector<double> ms;
    for (int i = 0; i < Checks; ++i) {
        QElapsedTimer timer;
        timer.start();
        const bool right = setting.check(i % 2 ? QStringLiteral("s3cret") : QStringLiteral("wrong")) ==
                           pinkeys::PasswordCheck::Match;
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (right != (i % 2 == 1))
            std::printf("unexpected result of check %d\n", i);
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "unlock password check (PBKDF2-SHA256, %d rounds): median %.1f ms, min %.1f ms, max %.1f ms\n",
        pinkeys::PasswordHashRounds, ms[ms.size() / 2], ms.front(), ms.back());
}

// Voluntary and involuntary context switches of every thread of this process.
long long ContextSwitches() {
    long long total = 0;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& tid : tasks) {
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return total;
}

long long IdleSwitches() {
    QTimer::singleShot(1000, qApp, &QCoreApplication::quit); // let start-up work settle
    QCoreApplication::exec();
    const long long start = ContextSwitches();
    QTimer::singleShot(IdleSeconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    return ContextSwitches() - start;
}

} // namespace

int main(int argc, char** argv) {
    PasswordCheck();
    if (qEnvironmentVariableIsEmpty("DISPLAY") ||
        QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) {
        std::printf("no X display or no trayer: idle wake-ups not measured\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QProcess trayer;
    trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom")});
    QElapsedTimer wait;
    wait.start();
    while (!QSystemTrayIcon::isSystemTrayAvailable() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    QWidget window;
    window.resize(300, 200);
    window.show();
    const long long bare = IdleSwitches();
    pinkeys::QtTrayIcon tray;
    tray.show(pinkeys::AppIcon());
    const long long withTray = IdleSwitches();
    std::printf("idle %d s, context switches of all threads: window %lld, window and tray icon %lld "
                "(tray host %s, icon at %d,%d %dx%d)\n",
                IdleSeconds, bare, withTray, tray.hostAvailable() ? "present" : "absent", tray.geometry().x(),
                tray.geometry().y(), tray.geometry().width(), tray.geometry().height());
    trayer.terminate();
    trayer.waitForFinished(3000);
    return 0;
}
