/*
 * Runs a private D-Bus session with a mock portal back end and the installed xdg-desktop-portal
 * front end, set up in a folder of its own. The constructor starts bus, mock and front end in that
 * order, because the later two need the bus address and the front end needs the mock's name to be
 * taken. On a failure it stores a message in error_ and returns early, so later processes may be
 * null. The mock is given the path of a call log, which calls() parses, and activate() talks to
 * the mock directly over the bus.
 */
#include "support/PortalBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <sys/prctl.h>

#include <atomic>
#include <csignal>

namespace pinkeys {
namespace {

constexpr char BackendName[] = "org.freedesktop.impl.portal.desktop.pinkeystest";
// Goes into both the portal file's UseIn and XDG_CURRENT_DESKTOP; the two must match for the front
// end to pick the mock.
constexpr char Desktop[] = "pinkeystest";

// A process of the bus that ends with the test, also when the test is killed.
std::unique_ptr<QProcess> BusProcess(const QProcessEnvironment& environment) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    return process;
}

bool WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

QString PortalCall::text() const {
    return (QStringList{method} + arguments).join(u' ');
}

PortalBus::PortalBus(Options options) {
    static std::atomic<int> count{0};
    // Qt keeps bus connections by name for the whole process, so each PortalBus needs a name of
    // its own: the first is pinkeys-portal-bus-1.
    connectionName_ = QStringLiteral("pinkeys-portal-bus-%1").arg(++count);
    const QString root = dir_.path();
    const QByteArray config =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:dir=" +
        root.toUtf8() +
        "</listen>\n"
        // Only the permission store is started on demand (not the document portal, which mounts).
        "<servicedir>" +
        root.toUtf8() +
        "/services</servicedir>\n"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    const QByteArray portal =
        "[portal]\nDBusName=" + QByteArray(BackendName) +
        "\nInterfaces=org.freedesktop.impl.portal.RemoteDesktop;"
        "org.freedesktop.impl.portal.ScreenCast;org.freedesktop.impl.portal.Screenshot;"
        "org.freedesktop.impl.portal.GlobalShortcuts;org.freedesktop.impl.portal.Access;\n"
        "UseIn=" +
        QByteArray(Desktop) + "\n";
    QDir(root).mkpath(QStringLiteral("portals"));
    QDir(root).mkpath(QStringLiteral("services"));
    QDir(root).mkpath(QStringLiteral("run"));
    QDir(root).mkpath(QStringLiteral("home"));
    QFile::setPermissions(root + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!WriteFile(root + QStringLiteral("/bus.conf"), config) ||
        !WriteFile(root + QStringLiteral("/portals/pinkeystest.portal"), portal) ||
        !WriteFile(root + QStringLiteral("/services/org.freedesktop.impl.portal.PermissionStore.service"),
                   "[D-BUS Service]\nName=org.freedesktop.impl.portal.PermissionStore\n"
                   "Exec=/usr/libexec/xdg-permission-store\n")) {
        error_ = QStringLiteral("cannot write the bus set-up in %1").arg(root);
        return;
    }
    // Starts from the test's own environment, with home, data and runtime folders moved under
    // root. LD_PRELOAD goes, so a library preloaded into the test does not load into these
    // processes.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/home/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QLatin1String(Desktop));
    environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), root + QStringLiteral("/portals"));
    environment.remove(QStringLiteral("LD_PRELOAD"));

    daemon_ = BusProcess(environment);
    // --nofork keeps the daemon a direct child, so ending the process ends the bus. With unix:dir
    // the daemon picks the socket name itself, and --print-address=1 sends the full address to
    // standard output, where it is read below.
    daemon_->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + root + QStringLiteral("/bus.conf"),
                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_->waitForStarted(5000) || !daemon_->waitForReadyRead(5000)) {
        error_ = QStringLiteral("dbus-daemon did not start: %1").arg(daemon_->errorString());
        return;
    }
    address_ = QString::fromUtf8(daemon_->readLine()).trimmed();
    // Only now is the address known, and it must go in before the mock and the front end get their
    // copies of the environment.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);

    mock_ = BusProcess(environment);
    mock_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // refuseRemoteDesktop wins when both remote desktop options are set; with neither, the mock is
    // told to grant.
    mock_->start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(PINKEYS_PORTAL_MOCK), QLatin1String(BackendName),
                  root + QStringLiteral("/calls"), options.screenshot, options.streams,
                  options.refuseRemoteDesktop        ? QStringLiteral("refuse")
                  : options.neverAnswerRemoteDesktop ? QStringLiteral("hang")
                                                     : QStringLiteral("grant")});
    if (!waitForName(QLatin1String(BackendName), 10000)) {
        error_ = QStringLiteral("the mock portal back end did not start");
        return;
    }
    frontend_ = BusProcess(environment);
    // Standard error joins standard output, so frontendLog gets both from one read.
    frontend_->setProcessChannelMode(QProcess::MergedChannels);
    frontend_->start(QStringLiteral("/usr/libexec/xdg-desktop-portal"), {QStringLiteral("--verbose")});
    if (!waitForName(QStringLiteral("org.freedesktop.portal.Desktop"), 10000)) {
        error_ = QStringLiteral("xdg-desktop-portal did not start: ") + frontendLog();
        return;
    }
}

PortalBus::~PortalBus() {
    QDBusConnection::disconnectFromBus(connectionName_);
    // Ends the processes in the reverse of their start, the bus last. A process gets 3 seconds
    // after terminate before it is killed.
    for (QProcess* process : {frontend_.get(), mock_.get(), daemon_.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }
}

QDBusConnection PortalBus::connection() const {
    // Qt returns the existing connection when the name is already in use, so repeated calls share
    // one connection.
    return QDBusConnection::connectToBus(address_, connectionName_);
}

bool PortalBus::waitForName(const QString& name, int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    const QDBusConnection bus = connection();
    // Polls with 20 ms pauses and blocks the thread meanwhile; a timeout of 0 gives false without
    // a look.
    while (elapsed.elapsed() < timeoutMs) {
        if (bus.isConnected() && bus.interface()->isServiceRegistered(name))
            return true;
        QThread::msleep(20);
    }
    return false;
}

std::vector<PortalCall> PortalBus::calls() const {
    std::vector<PortalCall> calls;
    QFile file(dir_.path() + QStringLiteral("/calls"));
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    while (!file.atEnd()) {
        // A line such as "1500 Start a b" becomes number 1500, method Start and arguments a and b.
        // An argument holding a space would come apart.
        const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(u' ');
        if (fields.size() < 2)
            continue;
        calls.push_back({fields[0].toLongLong(), fields[1], fields.mid(2)});
    }
    return calls;
}

uint PortalBus::activate(const QString& shortcut) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(BackendName), QStringLiteral("/pinkeys/control"),
                                       QStringLiteral("pinkeys.PortalMock"), QStringLiteral("Activate"));
    call.setArguments({shortcut});
    const QDBusReply<uint> reply = connection().call(call);
    // 0 stands for a failed call, so a real reply of 0 cannot be told from it.
    return reply.isValid() ? reply.value() : 0;
}

QString PortalBus::frontendLog() const {
    // Reading empties the buffer, so a second call returns just the output since the first.
    return frontend_ ? QString::fromUtf8(frontend_->readAll()) : QString();
}

} // namespace pinkeys
