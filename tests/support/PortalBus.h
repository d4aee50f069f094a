#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace pinkeys {

// One call the mock portal back end took: when (CLOCK_MONOTONIC, ns), the method and its arguments.
struct PortalCall {
    qint64 ns = 0;
    QString method;
    QStringList arguments;
    // "NotifyKeyboardKeysym 0x40 1": the method with its arguments.
    QString text() const;
};

// The desktop portal as a desktop runs it, on a private session bus: its own dbus-daemon, the real
// xdg-desktop-portal, and the mock back end of tests/platform/portal/portal_mock.py (RemoteDesktop,
// ScreenCast, Screenshot, GlobalShortcuts, Access) found through a .portal file of a desktop of its own.
// Everything is ended when the object goes.
class PortalBus {
public:
    struct Options {
        // The PNG the mock's screenshots give.
        QString screenshot;
        // "node:x,y,w,h;..." the monitors of the screen cast.
        QString streams = QStringLiteral("41:0,0,1280,1024");
        // The user refuses the remote desktop session.
        bool refuseRemoteDesktop = false;
        // The user never answers the question for the remote desktop session.
        bool neverAnswerRemoteDesktop = false;
    };
    explicit PortalBus(Options options);
    ~PortalBus();
    PortalBus(const PortalBus&) = delete;
    PortalBus& operator=(const PortalBus&) = delete;

    // Empty when everything runs; else what did not start.
    QString error() const { return error_; }
    QString address() const { return address_; }
    // A connection of the test's own to the bus (one name per PortalBus).
    QDBusConnection connection() const;
    // The calls the back end took so far, in order; those before the first Notify/Screenshot/Bind of
    // the test are there too.
    std::vector<PortalCall> calls() const;
    // The back end raises Activated (and Deactivated) of the bound shortcut; the number of sessions told.
    uint activate(const QString& shortcut);
    // The frontend's output so far.
    QString frontendLog() const;

private:
    bool waitForName(const QString& name, int timeoutMs);

    QTemporaryDir dir_;
    QString error_;
    QString address_;
    QString connectionName_;
    std::unique_ptr<QProcess> daemon_;
    std::unique_ptr<QProcess> mock_;
    std::unique_ptr<QProcess> frontend_;
};

} // namespace pinkeys
