/*
 * Reads the state of the machine into one DoctorEnvironment and leaves judging it to the checks.
 * GatherDoctorEnvironment runs the probes one after another: device nodes, udev rule, logind,
 * environment variables, X display, input backend, D-Bus, instance lock and simulator sockets. A
 * fact the code here cannot find out stays empty, false or zero, so one missing service does not
 * stop the rest. Some steps use earlier results, such as the X probe, which needs the DISPLAY
 * value.
 */
#include "cli/DoctorProbe.h"

#include "device/DeviceIds.h"
#include "devsim/protocol/DevsimSocketFolder.h"
#include "platform/HidController.h"
#include "platform/linux/hid/HidrawController.h"
#include "platform/linux/portal/PortalGlobalHotkey.h"
#include "platform/linux/system/InstanceSocket.h"
#include "platform/linux/system/LockFileInstanceGuard.h"
#include "platform/linux/wayland/InputBackend.h"
#include "platform/linux/x11/X11SessionProbe.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pinkeys {
namespace {

void ListDevices(DoctorEnvironment& environment) {
    HidrawController controller(HidIds{DeviceVendorId, DeviceProductId});
    controller.enumerate([&environment](HidDevice& device, int) {
        // Both ids are compared here too, so a node of another device is left out whatever the
        // controller lists.
        if (device.vendorId() == DeviceVendorId && device.productId() == DeviceProductId)
            environment.devices.push_back({device.path(), device.serialNumber(), device.readWriteAccess()});
        return true;
    });
}

// The first existing file in the order of UdevRuleLocations is reported; its content is not read.
QString InstalledUdevRule() {
    for (const QString& path : UdevRuleLocations()) {
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

// logind keeps one record per user, named by the uid, such as /run/systemd/users/1000. No readable
// record gives an empty state, which SeatCheck words as no session. Reading stops at 64 KiB (65536
// bytes).
QString LoginState() {
    QFile record(QStringLiteral("/run/systemd/users/") + QString::number(::getuid()));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    return LoginStateFromRecord(record.read(64 * 1024));
}

// Whether a process listens on the Unix socket at `path`: a connection is taken, or waits in its
// backlog. Never blocks.
bool Listening(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    // The path needs room for a closing zero byte, which the zeroed address provides. On Linux
    // sun_path has 108 bytes, so 107 fit; a longer path counts as not listening.
    if (encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd == -1)
        return false;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // On a non-blocking Unix socket EAGAIN means that the backlog is full, so somebody does
    // listen; a socket file without a listener gives ECONNREFUSED. The result is taken before
    // close(), which may change errno.
    const bool listening = result == 0 || errno == EAGAIN;
    ::close(fd);
    return listening;
}

// A uid of -1 stands for no holder. The record is read only when the holder is this user, so for
// another user pid and role stay 0 and empty.
DoctorEnvironment::Lock LockHolder(const InstanceLockPlace& place) {
    DoctorEnvironment::Lock lock;
    const qint64 uid = InstanceSocket::HolderUid(place.socketName);
    if (uid == -1)
        return lock;
    if (uid != qint64(::geteuid())) {
        lock.holder = DoctorEnvironment::Lock::Holder::OtherUser;
        return lock;
    }
    lock.holder = DoctorEnvironment::Lock::Holder::ThisUser;
    const LockFileInstanceGuard::Record record = LockFileInstanceGuard::ReadRecord(place.lockFile);
    lock.pid = record.pid;
    lock.role = record.role;
    return lock;
}

} // namespace

// In the order in which udev lets folders override each other: a file in /etc hides one of the
// same name in /usr/lib, so the first hit is the one in force.
QStringList UdevRuleLocations() {
    const QString name = QStringLiteral("70-pinkeys.rules");
    QStringList locations;
    for (const char* folder : {"/etc/udev/rules.d/", "/run/udev/rules.d/", "/usr/local/lib/udev/rules.d/",
                               "/usr/lib/udev/rules.d/", "/lib/udev/rules.d/"})
        locations << QLatin1String(folder) + name;
    return locations;
}

QString LoginStateFromRecord(const QByteArray& record) {
    for (const QByteArray& line : record.split('\n')) {
        // The key must start the line, and its 6 characters are cut off: "STATE=active" gives
        // "active". The first such line wins.
        if (line.startsWith("STATE="))
            return QString::fromLatin1(line.mid(6).trimmed());
    }
    return {};
}

DoctorEnvironment GatherDoctorEnvironment(const InstanceLockPlace& lock) {
    DoctorEnvironment environment;
    ListDevices(environment);
    environment.udevRule = InstalledUdevRule();
    environment.seatState = LoginState();

    environment.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE").toLower();
    environment.waylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    environment.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    environment.x11Display = qEnvironmentVariable("DISPLAY");
    const X11SessionFacts x11 = ProbeX11Session(environment.x11Display.toLocal8Bit());
    environment.x11Reachable = x11.reachable;
    environment.xtest = x11.xtest;
    environment.xembedTray = x11.xembedTray;
    const SessionEnvironment session = GatherSessionEnvironment();
    environment.uinputOpens = session.uinputOpens;
    environment.uinputError = session.uinputError;
    // With neither a display nor a Wayland session the name stays empty, which InputCheck reports
    // as "none".
    if (!session.x11Display.isEmpty() || WaylandSessionOf(session))
        environment.inputBackend = InputBackendName(ChooseInputBackend(session, std::nullopt).backend);

    // Without either variable there is no usual place to find a session bus, so none is asked for
    // and the three bus facts stay false.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        environment.sessionBus = bus.isConnected();
        if (environment.sessionBus && bus.interface() != nullptr)
            environment.statusNotifierWatcher =
                bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
        // The window binds its hot keys through the portal in a Wayland session that offers it.
        environment.shortcutsPortal =
            environment.sessionBus && WaylandSessionOf(session) && PortalOffersGlobalShortcuts(bus);
    }

    environment.lock = LockHolder(lock);
    // Each socket is tried with a real connection that is closed at once, so a running simulator
    // sees a brief client.
    for (const QString& socket : devsimSocketPaths())
        environment.simulators.push_back({socket, Listening(socket)});
    return environment;
}

} // namespace pinkeys
