// pinkeys doctor in a Wayland session whose desktop portal (the real xdg-desktop-portal on a private bus,
// with the mock back end) offers a remote desktop and global shortcuts, /dev/uinput closed and no X
// display: scripts go through the portal and the hot keys are the portal's shortcuts.
#include "support/PortalBus.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace pinkeys;

class TestDoctorOnPortal : public QObject {
    Q_OBJECT
private slots:
    void portalBackendsAndShortcuts() {
        // Where /dev/uinput opens the tool prefers uinput to the portal.
        if (::access("/dev/uinput", W_OK) == 0)
            QSKIP("/dev/uinput can be written here, and the tool prefers it to the portal");
        PortalBus bus(PortalBus::Options{});
        QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
        QTemporaryDir runtimeDir;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        // A compositor that is not there: the wlroots protocols are not offered.
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-none"));
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("pinkeystest"));
        environment.remove(QStringLiteral("DISPLAY"));
        QProcess doctor;
        doctor.setProcessEnvironment(environment);
        doctor.start(QStringLiteral(PINKEYS_BIN), {QStringLiteral("doctor")});
        QVERIFY(doctor.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(doctor.readAllStandardOutput()).split(u'\n');
        const QString all = lines.join(u'\n') + QString::fromUtf8(doctor.readAllStandardError());
        QVERIFY2(lines.contains(
                     QStringLiteral("OK    input        portal: scripts type and click into every window")),
                 qPrintable(all));
        QVERIFY2(
            lines.contains(QStringLiteral("OK    hot keys     the desktop portal's global shortcuts bind F9 "
                                          "(identify) and Pause (emergency stop); the desktop may ask once")),
            qPrintable(all));
    }
};

QTEST_GUILESS_MAIN(TestDoctorOnPortal)
#include "TestDoctorOnPortal.moc"
