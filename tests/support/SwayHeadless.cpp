/*
 * Starts a private sway process for a test and ends it again with everything it left on disk. The
 * constructor makes a temporary folder, writes sway's config there, forks, and then polls that
 * folder until a Wayland socket appears or sway dies. That folder is the link between the steps:
 * it serves as sway's home and runtime folder, holds its log and its IPC socket, and is deleted by
 * the destructor. The constructor reports failure through error_ and leaves socket_ empty, so a
 * caller checks running() before exportEnvironment().
 */
#include "support/SwayHeadless.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The output lies at 0,0 with a fixed size, so positions inside a window that fills it equal
// positions on the output.
constexpr const char* Config = "xwayland disable\n"
                               "output * resolution 1280x720 position 0 0\n"
                               "default_border none\n"
                               "default_floating_border none\n"
                               "gaps inner 0\n"
                               "gaps outer 0\n"
                               "focus_follows_mouse no\n";

} // namespace

bool SwayHeadless::Installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty();
}

SwayHeadless::SwayHeadless() {
    if (!Installed()) {
        error_ = QStringLiteral("sway is not installed");
        return;
    }
    // Under root the folder is handed to nobody, who must reach it: /tmp, whatever TMPDIR says.
    QByteArray pattern =
        (getuid() == 0 ? QByteArray("/tmp") : QDir::tempPath().toLocal8Bit()) + "/pinkeys-sway-XXXXXX";
    // mkdtemp() writes the real name over the XXXXXX in place, so pattern holds the folder's path
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        error_ = QStringLiteral("cannot make the runtime folder");
        return;
    }
    // Set only once the folder exists: the destructor deletes whatever dir_ names and skips an
    // empty one.
    dir_ = pattern;
    {
        QFile config(QString::fromLocal8Bit(dir_ + "/config"));
        if (!config.open(QIODevice::WriteOnly) || config.write(Config) < 0) {
            error_ = QStringLiteral("cannot write sway's config");
            return;
        }
    }
    // A user other than root keeps its own ids, and the child then skips the change of user.
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (uid == 0) {
        const passwd* nobody = getpwnam("nobody");
        uid = nobody ? nobody->pw_uid : 65534;
        gid = nobody ? nobody->pw_gid : 65534;
        if (chown(dir_.constData(), uid, gid) != 0 || chown((dir_ + "/config").constData(), uid, gid) != 0) {
            error_ = QStringLiteral("cannot hand the runtime folder to nobody");
            return;
        }
    }
    // The paths and the environment are built before fork(), so the child only has to point at
    // finished strings.
    const QByteArray config = dir_ + "/config";
    const QByteArray log = dir_ + "/sway.log";
    const QByteArray path = qgetenv("PATH").isEmpty() ? QByteArray("/usr/bin:/bin") : qgetenv("PATH");
    // This is sway's whole environment, not an addition to the test's: a WAYLAND_DISPLAY or
    // DISPLAY of the desktop running the test does not reach it.
    const QByteArray environment[] = {"PATH=" + path,
                                      "HOME=" + dir_,
                                      "XDG_RUNTIME_DIR=" + dir_,
                                      "XDG_CONFIG_HOME=" + dir_,
                                      "WLR_BACKENDS=headless",
                                      "WLR_RENDERER=pixman",
                                      "WLR_LIBINPUT_NO_DEVICES=1",
                                      "WLR_HEADLESS_OUTPUTS=1"};
    const pid_t child = fork();
    if (child < 0) {
        error_ = QStringLiteral("cannot start sway");
        return;
    }
    if (child == 0) {
        // Opened before the change of user, while the child still has the rights of the test. The
        // copies made by dup2() stay open across exec; the descriptor itself closes there.
        const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        // The order matters: after setuid() the process has no right left to change its groups. If
        // a step fails the child ends instead of running sway as root.
        if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        // One slot more than there are variables; the zero-initialised last one is the null that
        // ends the list.
        char* envp[std::size(environment) + 1] = {};
        for (std::size_t i = 0; i < std::size(environment); ++i)
            envp[i] = const_cast<char*>(environment[i].constData());
        char* argv[] = {const_cast<char*>("sway"), const_cast<char*>("-c"),
                        const_cast<char*>(config.constData()), nullptr};
        execvpe("sway", argv, envp);
        // Reached only when exec failed. The parent sees the raw wait status, so 127 is reported
        // as 127 * 256 = 32512, and the 126 above as 32256.
        _exit(127);
    }
    pid_ = child;
    // sway makes its socket once its backend is up; a sway that ends before that has failed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG the result is 0 while sway runs. Once it has been reaped, pid_ goes back to
        // -1 so that the destructor does not signal a process id that may belong to another
        // process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = QStringLiteral("sway ended at its start (status %1):\n%2").arg(status).arg(this->log());
            return;
        }
        // QDir lists sockets only under the System filter.
        const QStringList sockets =
            QDir(QString::fromLocal8Bit(dir_)).entryList({QStringLiteral("wayland-*")}, QDir::System);
        for (const QString& name : sockets) {
            if (!name.endsWith(QLatin1String(".lock"))) {
                socket_ = dir_ + '/' + name.toLocal8Bit();
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // pid_ stays set here, so the destructor still ends the sway that is running without a socket.
    error_ = QStringLiteral("sway made no socket within 15 s:\n%1").arg(this->log());
}

SwayHeadless::~SwayHeadless() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Polls every 10 ms for up to 5 s. After SIGKILL the wait may block, since that signal
        // cannot be ignored, and it leaves no zombie behind.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!dir_.isEmpty())
        QDir(QString::fromLocal8Bit(dir_)).removeRecursively();
}

void SwayHeadless::exportEnvironment() const {
    qputenv("WAYLAND_DISPLAY", socket_);
    // libwayland prefers an inherited WAYLAND_SOCKET to WAYLAND_DISPLAY, so it has to go.
    qunsetenv("WAYLAND_SOCKET");
    qputenv("QT_QPA_PLATFORM", "wayland");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("XDG_CURRENT_DESKTOP", "sway");
}

QStringList SwayHeadless::inputNames() const {
    const QStringList ipc =
        QDir(QString::fromLocal8Bit(dir_)).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    if (ipc.isEmpty())
        return {};
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"),
                  {QStringLiteral("-s"), QString::fromLocal8Bit(dir_) + u'/' + ipc.first(),
                   QStringLiteral("-t"), QStringLiteral("get_inputs"), QStringLiteral("-r")});
    // Also covers a swaymsg that could not be started, for which the wait fails as well.
    if (!swaymsg.waitForFinished(5000) || swaymsg.exitCode() != 0)
        return {};
    QStringList names;
    for (const QJsonValue input : QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).array())
        names << input.toObject().value(QStringLiteral("name")).toString();
    names.sort();
    return names;
}

QString SwayHeadless::log() const {
    QFile file(QString::fromLocal8Bit(dir_ + "/sway.log"));
    // Only the last 4000 bytes, where the reason for an early end is most likely to stand.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(4000)) : QString();
}
