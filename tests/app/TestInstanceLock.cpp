#include "AppTests.h"

#include "platform/linux/LockFileInstanceGuard.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace pinkeys {
namespace {

const QString kLockName = QStringLiteral("ZENKO");

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The program built for tests (pinkeys-autoanswer) on the offscreen platform, with no X display (no hot
// key): message boxes answer at once and print themselves on stderr.
class Program : public QProcess {
public:
    Program(const QString& runtimeDir, const QString& appDir, const QString& logFile) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        setProcessEnvironment(env);
        start(QStringLiteral(PINKEYS_AUTOANSWER_BIN),
              {QStringLiteral("--app-dir"), appDir, QStringLiteral("--log-file"), logFile});
    }
    ~Program() override {
        if (state() != NotRunning) {
            kill();
            waitForFinished(5000);
        }
    }
};

} // namespace

void TestInstanceLock::secondGuardIsRefusedUntilFirstEnds() {
    QTemporaryDir dir;
    auto first = std::make_unique<LockFileInstanceGuard>(dir.path());
    QVERIFY(first->acquire(kLockName));
    const QString lockPath = dir.filePath(QStringLiteral("ZENKO.lock"));
    QVERIFY(QFile::exists(lockPath));

    LockFileInstanceGuard second(dir.path());
    QVERIFY(!second.acquire(kLockName));

    // A lock held for days by a living instance is still held.
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    lock.close();
    QVERIFY(!second.acquire(kLockName));

    first.reset();
    QVERIFY(second.acquire(kLockName));
}

void TestInstanceLock::realProgram() {
    QTemporaryDir runtimeDir, appDir;
    QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString log = appDir.filePath(QStringLiteral("events.log"));
    const QString started = QStringLiteral("Hot key register fail!");

    auto first = std::make_unique<Program>(runtimeDir.path(), appDir.path(), log);
    QTRY_VERIFY_WITH_TIMEOUT(ReadText(log).contains(started), 30000);
    const QString logOfFirst = ReadText(log);

    {
        Program second(runtimeDir.path(), appDir.path(), log);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 255);
        const QString errors = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("message: 程序已运行 请双击桌面右下角图标打开")),
                 qPrintable(errors));
        QCOMPARE(ReadText(log), logOfFirst);
    }

    // A crashed instance leaves its lock file behind; the next start takes it over.
    first.reset();
    QVERIFY(QFile::exists(runtimeDir.filePath(QStringLiteral("ZENKO.lock"))));
    Program third(runtimeDir.path(), appDir.path(), log);
    QTRY_COMPARE_WITH_TIMEOUT(ReadText(log).count(started), 2, 30000);
    QCOMPARE(third.state(), QProcess::Running);
}

} // namespace pinkeys
