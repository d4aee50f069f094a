#include "AppTests.h"

#include "platform/linux/LockFileInstanceGuard.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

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

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

void TestInstanceLock::leftLockIsTakenOver_data() {
    QTest::addColumn<QString>("left");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("garbage") << QStringLiteral("garbage");
    QTest::newRow("dead process") << QStringLiteral("dead");
    QTest::newRow("live process of another program") << QStringLiteral("other");
    QTest::newRow("no permissions") << QStringLiteral("unreadable");
}

// What a crash or an old run leaves in the lock file never locks the tool out.
void TestInstanceLock::leftLockIsTakenOver() {
    QFETCH(QString, left);
    QTemporaryDir dir;
    const QString lockPath = dir.filePath(QStringLiteral("ZENKO.lock"));
    QProcess other;
    if (left == u"empty") {
        WriteFile(lockPath, {});
    } else if (left == u"garbage") {
        WriteFile(lockPath, QByteArray("\xff\xfe-12x\n\0\nzz", 11));
    } else if (left == u"dead") {
        other.start(QStringLiteral("true"), {});
        QVERIFY(other.waitForStarted(10000));
        const qint64 dead = other.processId();
        QVERIFY(other.waitForFinished(10000));
        WriteFile(lockPath, QByteArray::number(dead) + "\npinkeys\n");
    } else if (left == u"other") {
        other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(other.waitForStarted(10000));
        WriteFile(lockPath, QByteArray::number(other.processId()) + "\nsleep\n");
    } else {
        WriteFile(lockPath, "1\n");
        QVERIFY(QFile::setPermissions(lockPath, {}));
    }

    {
        LockFileInstanceGuard guard(dir.path());
        QVERIFY(guard.acquire(kLockName));
        QVERIFY(ReadText(lockPath).startsWith(QString::number(QCoreApplication::applicationPid()) + u'\n'));
        LockFileInstanceGuard second(dir.path());
        QVERIFY(!second.acquire(kLockName));
    }
    QVERIFY(!QFile::exists(lockPath));
    if (other.state() != QProcess::NotRunning) {
        other.kill();
        other.waitForFinished(5000);
    }
}

// Instances that start at the same moment, with or without a file left behind: exactly one wins.
void TestInstanceLock::simultaneousStartsHaveOneWinner() {
    QTemporaryDir dir;
    const QString lockPath = dir.filePath(QStringLiteral("ZENKO.lock"));
    constexpr int Rounds = 40;
    constexpr int Starters = 6;
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2 == 1)
            WriteFile(lockPath, {});
        std::vector<std::unique_ptr<LockFileInstanceGuard>> guards;
        for (int i = 0; i < Starters; ++i)
            guards.push_back(std::make_unique<LockFileInstanceGuard>(dir.path()));
        std::atomic<int> ready{0};
        std::atomic<int> winners{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < Starters; ++i) {
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < Starters)
                    std::this_thread::yield();
                if (guards[i]->acquire(kLockName))
                    ++winners;
            });
        }
        for (auto& thread : threads)
            thread.join();
        QCOMPARE(winners.load(), 1);
        // The winner ends while others start: the next start wins again.
        guards.clear();
        QVERIFY(!QFile::exists(lockPath));
    }
}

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
    // An empty lock file, as a crash between making and writing it leaves.
    WriteFile(runtimeDir.filePath(QStringLiteral("ZENKO.lock")), {});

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

void TestInstanceLock::signalEndsTheProgramInOrder_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// kill, Ctrl+C and logout end the program as closing its window does: exit code 0, the log complete, the
// lock removed.
void TestInstanceLock::signalEndsTheProgramInOrder() {
    QFETCH(int, signalNumber);
    QTemporaryDir runtimeDir, appDir;
    QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString log = appDir.filePath(QStringLiteral("events.log"));
    const QString lockPath = runtimeDir.filePath(QStringLiteral("ZENKO.lock"));

    Program program(runtimeDir.path(), appDir.path(), log);
    QTRY_VERIFY_WITH_TIMEOUT(ReadText(log).contains(QStringLiteral("Hot key register fail!")), 30000);
    QVERIFY(QFile::exists(lockPath));
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!QFile::exists(lockPath));
    QVERIFY(ReadText(log).endsWith(u'\n'));

    // The next start finds nothing in its way.
    Program next(runtimeDir.path(), appDir.path(), log);
    QTRY_COMPARE_WITH_TIMEOUT(ReadText(log).count(QStringLiteral("Hot key register fail!")), 2, 30000);
}

} // namespace pinkeys
