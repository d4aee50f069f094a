#include "AppTests.h"
#include "AutoAnswerProgram.h"

#include "platform/linux/system/LockFileInstanceGuard.h"
#include "platform/linux/system/UserInstanceGuard.h"

#include <QDateTime>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <grp.h>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pinkeys {
namespace {

const QString kLockName = QStringLiteral("ZENKO");

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The user the tests turn into to play another user of the machine.
constexpr uid_t kOtherUser = 65534;

// A Unix stream socket with the abstract address `name`, bound (and listening when asked) or connected;
// -1 on failure.
int AbstractSocket(const QByteArray& name, bool connectToIt, bool listen = true) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.constData(), std::size_t(name.size()));
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(name.size()));
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    const bool done = connectToIt ? ::connect(fd, raw, size) == 0
                                  : ::bind(fd, raw, size) == 0 && (!listen || ::listen(fd, 4) == 0);
    if (!done) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A process of another user (forked, then changed to kOtherUser) that holds an abstract socket: it binds
// `name`, or connects to it and waits until the other end closes. Needs root.
class OtherUserSocket {
public:
    enum class Role { Listen, BindOnly, Connect };

    OtherUserSocket(const QByteArray& name, Role role) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            // Ends the child if the test forgets it.
            ::alarm(60);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
                ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
                ::_exit(3);
            const int fd = AbstractSocket(name, role == Role::Connect, role == Role::Listen);
            const char state = fd == -1 ? 'x' : 'r';
            if (::write(ready[1], &state, 1) != 1 || fd == -1)
                ::_exit(4);
            if (role != Role::Connect) {
                ::pause();
                ::_exit(0);
            }
            // Exit status 0: the other end closed the connection without a byte.
            char byte = 0;
            ::_exit(::read(fd, &byte, 1) == 0 ? 0 : 5);
        }
        ::close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        char state = 0;
        ready_ = pid_ > 0 && ::poll(&wait, 1, 10000) == 1 && ::read(ready[0], &state, 1) == 1 && state == 'r';
        ::close(ready[0]);
    }
    ~OtherUserSocket() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }
    // The exit status once the child has ended, otherwise -1.
    int exitStatus() {
        int status = 0;
        if (!ended_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return ended_ ? status_ : -1;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    bool ended_ = false;
    int status_ = -1;
};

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
        UserInstanceGuard guard(dir.path());
        QVERIFY(guard.acquire(kLockName));
        QVERIFY(ReadText(lockPath).startsWith(QString::number(QCoreApplication::applicationPid()) + u'\n'));
        UserInstanceGuard second(dir.path());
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

// The instance is held by the running guard itself: not by its lock file, which may be old or removed,
// nor by a program it started, which outlives it.
void TestInstanceLock::secondGuardIsRefusedUntilFirstEnds() {
    QTemporaryDir dir;
    auto first = std::make_unique<UserInstanceGuard>(dir.path());
    QVERIFY(first->acquire(kLockName));
    const QString lockPath = dir.filePath(QStringLiteral("ZENKO.lock"));
    QVERIFY(QFile::exists(lockPath));
    QProcess started;
    started.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(started.waitForStarted(10000));

    UserInstanceGuard second(dir.path());
    QVERIFY(!second.acquire(kLockName));

    // A lock held for days by a living instance is still held.
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    lock.close();
    QVERIFY(!second.acquire(kLockName));

    // A cleaner of the runtime directory removed the file.
    QVERIFY(QFile::remove(lockPath));
    QVERIFY(!second.acquire(kLockName));
    QVERIFY(!QFile::exists(lockPath));

    // Another runtime directory is another scope, as for the lock file.
    QTemporaryDir otherDir;
    UserInstanceGuard elsewhere(otherDir.path());
    QVERIFY(elsewhere.acquire(kLockName));

    first.reset();
    QCOMPARE(started.state(), QProcess::Running);
    QVERIFY(second.acquire(kLockName));
    QVERIFY(QFile::exists(lockPath));
    started.kill();
    started.waitForFinished(5000);
}

// The lock file alone (as when another user holds the socket's name): an instance that ends removes
// its own file, never the one a later start made after its file was removed.
void TestInstanceLock::endingGuardKeepsAnotherFile() {
    QTemporaryDir dir;
    const QString lockPath = dir.filePath(QStringLiteral("ZENKO.lock"));
    auto first = std::make_unique<LockFileInstanceGuard>(dir.path());
    QVERIFY(first->acquire(kLockName));
    QVERIFY(QFile::remove(lockPath));
    LockFileInstanceGuard second(dir.path());
    QVERIFY(second.acquire(kLockName));
    first.reset();
    QVERIFY(QFile::exists(lockPath));
    LockFileInstanceGuard third(dir.path());
    QVERIFY(!third.acquire(kLockName));
}

void TestInstanceLock::nameHeldByAnother_data() {
    QTest::addColumn<int>("holder");
    QTest::newRow("another user listens") << int(OtherUserSocket::Role::Listen);
    QTest::newRow("another user binds without listening") << int(OtherUserSocket::Role::BindOnly);
    QTest::newRow("a socket of this user that takes no connection") << -1;
}

// Anyone may bind any abstract name. One that holds ours without being an instance of this user cannot
// keep the tool from starting nor let two run: the lock file decides then, and a warning says so.
void TestInstanceLock::nameHeldByAnother() {
    QFETCH(int, holder);
    QTemporaryDir dir;
    const QByteArray name = UserInstanceGuard::SocketName(kLockName, dir.path());
    std::unique_ptr<OtherUserSocket> other;
    int own = -1;
    if (holder == -1) {
        own = AbstractSocket(name, false, false);
        QVERIFY(own != -1);
    } else {
        if (::geteuid() != 0)
            QSKIP("playing another user needs root");
        other = std::make_unique<OtherUserSocket>(name, OtherUserSocket::Role(holder));
        QVERIFY(other->ready());
    }

    const QRegularExpression warning(QStringLiteral("only the lock file keeps this instance single"));
    QTest::ignoreMessage(QtWarningMsg, warning);
    auto first = std::make_unique<UserInstanceGuard>(dir.path());
    QVERIFY(first->acquire(kLockName));
    QTest::ignoreMessage(QtWarningMsg, warning);
    UserInstanceGuard second(dir.path());
    QVERIFY(!second.acquire(kLockName));
    first.reset();
    QTest::ignoreMessage(QtWarningMsg, warning);
    QVERIFY(second.acquire(kLockName));
    if (own != -1)
        ::close(own);
}

// The instance's socket reaches this user's processes only; another user's connection is closed unread.
void TestInstanceLock::connectionsOfThisUserOnly() {
    if (::geteuid() != 0)
        QSKIP("playing another user needs root");
    QTemporaryDir dir;
    UserInstanceGuard guard(dir.path());
    QSignalSpy connected(&guard, &InstanceGuard::userConnected);
    QVERIFY(guard.acquire(kLockName));
    const QByteArray name = UserInstanceGuard::SocketName(kLockName, dir.path());

    OtherUserSocket stranger(name, OtherUserSocket::Role::Connect);
    QVERIFY(stranger.ready());
    QTRY_COMPARE_WITH_TIMEOUT(stranger.exitStatus(), 0, 10000);
    QCOMPARE(connected.count(), 0);

    const int fd = AbstractSocket(name, true);
    QVERIFY(fd != -1);
    QTRY_COMPARE(connected.count(), 1);
    QPointer<QLocalSocket> socket = connected.at(0).at(0).value<QLocalSocket*>();
    QVERIFY(socket);
    QCOMPARE(::write(fd, "hi", 2), ssize_t{2});
    QTRY_COMPARE(socket->bytesAvailable(), qint64{2});
    QCOMPARE(socket->readAll(), QByteArray("hi"));
    QVERIFY(socket->write("ok") == 2 && socket->flush());
    char answer[2] = {};
    QCOMPARE(::read(fd, answer, 2), ssize_t{2});
    QCOMPARE(QByteArray(answer, 2), QByteArray("ok"));
    ::close(fd);
    QTRY_VERIFY(socket.isNull());
}

void TestInstanceLock::realProgram_data() {
    QTest::addColumn<bool>("deleteLockFile");
    QTest::newRow("lock file in place") << false;
    // As a cleaner of the runtime directory does on a machine that runs for days.
    QTest::newRow("lock file deleted") << true;
}

void TestInstanceLock::realProgram() {
    QFETCH(bool, deleteLockFile);
    QTemporaryDir runtimeDir, appDir;
    QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString log = appDir.filePath(QStringLiteral("events.log"));
    const QString started = QStringLiteral("Hot key register fail!");
    // An empty lock file, as a crash between making and writing it leaves.
    WriteFile(runtimeDir.filePath(QStringLiteral("ZENKO.lock")), {});

    auto first = std::make_unique<AutoAnswerProgram>(runtimeDir.path(), appDir.path(), log);
    QTRY_VERIFY_WITH_TIMEOUT(ReadText(log).contains(started), 30000);
    const QString lockPath = runtimeDir.filePath(QStringLiteral("ZENKO.lock"));
    if (deleteLockFile)
        QVERIFY(QFile::remove(lockPath));

    {
        AutoAnswerProgram second(runtimeDir.path(), appDir.path(), log);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 255);
        const QString errors = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("message: 程序已运行 请双击桌面右下角图标打开")),
                 qPrintable(errors));
        // Every start logs this line; the first may still be logging the rest of its start.
        QCOMPARE(ReadText(log).count(started), 1);
    }

    // A crashed instance leaves its lock file behind; the next start takes it over.
    first.reset();
    QCOMPARE(QFile::exists(lockPath), !deleteLockFile);
    AutoAnswerProgram third(runtimeDir.path(), appDir.path(), log);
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

    AutoAnswerProgram program(runtimeDir.path(), appDir.path(), log);
    QTRY_VERIFY_WITH_TIMEOUT(ReadText(log).contains(QStringLiteral("Hot key register fail!")), 30000);
    QVERIFY(QFile::exists(lockPath));
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!QFile::exists(lockPath));
    QVERIFY(ReadText(log).endsWith(u'\n'));

    // The next start finds nothing in its way.
    AutoAnswerProgram next(runtimeDir.path(), appDir.path(), log);
    QTRY_COMPARE_WITH_TIMEOUT(ReadText(log).count(QStringLiteral("Hot key register fail!")), 2, 30000);
}

} // namespace pinkeys
