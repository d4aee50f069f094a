// The input backend chosen from what the session tells at start, with or without a forced choice.
#include "TestInputBackend.h"

#include "platform/linux/wayland/InputBackend.h"
#include "platform/linux/wayland/WaylandConnection.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QTemporaryDir>

#include <QTest>

using namespace pinkeys;

// Lets a test data column and QFETCH carry this type. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<InputBackend>)

void TestInputBackend::choiceFollowsTheSession_data() {
    // The columns up to `globals` describe the session, `forced` is the backend asked for, and the
    // last three are the expected result. Rows must give their values in this order; the two bools
    // stand side by side, so swapping them would go unnoticed by the type check.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("uinputOpens");
    QTest::addColumn<bool>("portal");
    QTest::addColumn<QStringList>("globals");
    QTest::addColumn<std::optional<InputBackend>>("forced");
    QTest::addColumn<int>("backend");
    // Both texts are compared whole, so a changed word in the messages has to be changed here too.
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("better");
    const std::optional<InputBackend> none;
    const int xtest = int(InputBackend::XTest), uinput = int(InputBackend::Uinput),
              portal = int(InputBackend::Portal), wlroots = int(InputBackend::Wlroots);
    const QStringList plain{"wl_compositor", "wl_seat", "xdg_wm_base"};
    const QStringList virtualInput =
        plain + QStringList{"zwp_virtual_keyboard_manager_v1", "zwlr_virtual_pointer_manager_v1"};
    // Half of what is needed: with a virtual keyboard but no virtual pointer the wlroots backend
    // must not be chosen.
    const QStringList keyboardOnly = plain + QStringList{"zwp_virtual_keyboard_manager_v1"};
    // The shared start of the advice; some rows add a hint in brackets that depends on the
    // session.
    const QString advice =
        QStringLiteral("允许写入/dev/uinput（安装70-pinkeys-uinput.rules，见README）后可在所有窗口中输入");
    // uinput would open, but an X11 session takes XTest all the same.
    QTest::newRow("X11 session") << "x11"
                                 << ""
                                 << "XFCE"
                                 << ":0" << true << false << QStringList() << none << xtest
                                 << "模拟输入：XTest（X11会话）"
                                 << "";
    // An X display is set here as well, yet XTest is not chosen, since in a Wayland session it
    // reaches X11 windows only.
    QTest::newRow("Wayland with uinput")
        << "wayland"
        << "wayland-0"
        << "GNOME"
        << ":0" << true << false << QStringList() << none << uinput << "模拟输入：uinput（Wayland会话）"
        << "";
    // With uinput closed and no portal, XTest is what is left, and `better` tells how to do more.
    // The desktop is a colon-separated list here and must still lead to the hint about portal
    // packages.
    QTest::newRow("GNOME without uinput")
        << "wayland"
        << "wayland-0"
        << "ubuntu:GNOME"
        << ":0" << false << false << QStringList() << none << xtest
        << "模拟输入：XTest，在Wayland会话中只能输入到X11窗口（无法打开/dev/uinput：Permission denied）；" +
               advice + "（或安装提供远程桌面的桌面门户，如xdg-desktop-portal-gnome或xdg-desktop-portal-kde）"
        << advice + "（或安装提供远程桌面的桌面门户，如xdg-desktop-portal-gnome或xdg-desktop-portal-kde）";
    // The compositor offers the keyboard protocol alone, so the hint in brackets names the missing
    // protocols instead of portal packages.
    QTest::newRow("sway without uinput")
        << "wayland"
        << "wayland-1"
        << "sway"
        << "" << false << false << keyboardOnly << none << xtest
        << "模拟输入：XTest，在Wayland会话中只能输入到X11窗口（无法打开/dev/uinput：Permission denied）；" +
               advice + "（此合成器未提供wlroots虚拟键盘与虚拟指针协议）"
        << advice + "（此合成器未提供wlroots虚拟键盘与虚拟指针协议）";
    // Virtual input goes first even though uinput opens.
    QTest::newRow("sway offering virtual input, before uinput")
        << "wayland"
        << "wayland-1"
        << "sway"
        << "" << true << false << virtualInput << none << wlroots
        << "模拟输入：wlroots虚拟键盘与虚拟指针（合成器提供，无需额外权限）"
        << "";
    QTest::newRow("virtual input before the portal")
        << "wayland"
        << "wayland-1"
        << "sway"
        << "" << false << true << virtualInput << none << wlroots
        << "模拟输入：wlroots虚拟键盘与虚拟指针（合成器提供，无需额外权限）"
        << "";
    // The session type comes before the offer: both protocols are there, yet x11 leads to XTest.
    QTest::newRow("virtual input offered in an X11 session")
        << "x11"
        << "wayland-1"
        << ""
        << ":0" << true << false << virtualInput << none << xtest << "模拟输入：XTest（X11会话）"
        << "";
    // The same session as in the row above; forcing the backend overrides the session type, as
    // long as the protocols are offered.
    QTest::newRow("forced wlroots where offered")
        << "x11"
        << "wayland-1"
        << ""
        << ":0" << true << false << virtualInput << std::optional(InputBackend::Wlroots) << wlroots
        << "模拟输入：wlroots虚拟键盘与虚拟指针（由--input-backend指定）"
        << "";
    // A refused wlroots falls back to what the session would get unforced, here uinput. The log
    // line gives the reason first and then the usual line of that choice.
    QTest::newRow("forced wlroots refused, uinput taken")
        << "wayland"
        << "wayland-0"
        << "GNOME"
        << "" << true << false << plain << std::optional(InputBackend::Wlroots) << uinput
        << "模拟输入：无法使用wlroots（合成器未提供虚拟键盘与虚拟指针协议），改用会话的选择。模拟输入：uinput"
           "（Wayland会话）"
        << "";
    // The same fallback in an X11 session ends at XTest.
    QTest::newRow("forced wlroots refused, no Wayland")
        << "x11"
        << ""
        << ""
        << ":0" << false << false << QStringList() << std::optional(InputBackend::Wlroots) << xtest
        << "模拟输入：无法使用wlroots（合成器未提供虚拟键盘与虚拟指针协议），改用会话的选择。模拟输入：XTest"
           "（X11会话）"
        << "";
    // Without a session type the Wayland display decides.
    QTest::newRow("no session type, Wayland display")
        << ""
        << "wayland-0"
        << ""
        << "" << true << false << QStringList() << none << uinput << "模拟输入：uinput（Wayland会话）"
        << "";
    // A type that is neither x11 nor wayland does not decide either, so the X display does.
    QTest::newRow("tty type, X display only")
        << "tty"
        << ""
        << ""
        << ":1" << true << false << QStringList() << none << xtest << "模拟输入：XTest（X11会话）"
        << "";
    QTest::newRow("x11 type wins over a Wayland display")
        << "x11"
        << "wayland-0"
        << ""
        << ":0" << true << false << QStringList() << none << xtest << "模拟输入：XTest（X11会话）"
        << "";
    // XTest was asked for, so there is no advice even though it is limited in a Wayland session.
    QTest::newRow("forced xtest in Wayland")
        << "wayland"
        << "wayland-0"
        << "KDE"
        << ":0" << true << false << QStringList() << std::optional(InputBackend::XTest) << xtest
        << "模拟输入：XTest（由--input-backend指定）"
        << "";
    QTest::newRow("forced uinput in X11")
        << "x11"
        << ""
        << ""
        << ":0" << true << false << QStringList() << std::optional(InputBackend::Uinput) << uinput
        << "模拟输入：uinput（由--input-backend指定）"
        << "";
    // A refused uinput goes to XTest and gives the advice without a hint in brackets.
    QTest::newRow("forced uinput that cannot open")
        << "x11"
        << ""
        << ""
        << ":0" << false << false << QStringList() << std::optional(InputBackend::Uinput) << xtest
        << "模拟输入：无法使用uinput（无法打开/dev/uinput：Permission denied），改用XTest；" + advice
        << advice;
    // The portal is used when uinput does not open and the compositor offers no virtual input.
    QTest::newRow("GNOME with the portal")
        << "wayland"
        << "wayland-0"
        << "GNOME"
        << ":0" << false << true << QStringList() << none << portal
        << "模拟输入：远程桌面门户（Wayland会话，首次运行脚本时桌面会请求允许）"
        << "";
    // Together with the rows above this fixes the order in a Wayland session: wlroots, uinput,
    // portal, then XTest.
    QTest::newRow("uinput allowed goes before the portal")
        << "wayland"
        << "wayland-0"
        << "KDE"
        << ":0" << true << true << QStringList() << none << uinput << "模拟输入：uinput（Wayland会话）"
        << "";
    // Even with uinput closed the portal stays unused here, because XTest serves an X11 session.
    QTest::newRow("portal in an X11 session is not chosen unasked")
        << "x11"
        << ""
        << "GNOME"
        << ":0" << false << true << QStringList() << none << xtest << "模拟输入：XTest（X11会话）"
        << "";
    // uinput opens and would win unforced, so this shows that the forced choice is followed.
    QTest::newRow("forced portal") << "wayland"
                                   << "wayland-0"
                                   << "KDE"
                                   << ":0" << true << true << QStringList()
                                   << std::optional(InputBackend::Portal) << portal
                                   << "模拟输入：远程桌面门户（由--input-backend指定）"
                                   << "";
    // Unlike a refused wlroots, a refused portal goes to XTest and not to the session's choice,
    // although uinput opens.
    QTest::newRow("forced portal that is not offered")
        << "wayland"
        << "wayland-1"
        << "sway"
        << "" << true << false << QStringList() << std::optional(InputBackend::Portal) << xtest
        << "模拟输入：桌面门户没有提供远程桌面，改用XTest"
        << "";
    // The backend still has a value, XTest, when neither display exists; the log line is what
    // tells that input is unavailable. That uinput opens does not change this.
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << "" << true << false << QStringList() << none << xtest
                             << "模拟输入：不可用，既没有X11显示也没有Wayland会话"
                             << "";
}

void TestInputBackend::choiceFollowsTheSession() {
    QFETCH(QString, type);
    QFETCH(QString, wayland);
    QFETCH(QString, desktop);
    QFETCH(QString, display);
    QFETCH(bool, uinputOpens);
    QFETCH(QStringList, globals);
    QFETCH(bool, portal);
    QFETCH(std::optional<InputBackend>, forced);
    QFETCH(int, backend);
    QFETCH(QString, logLine);
    QFETCH(QString, better);
    // Filled by hand from the row, so the result does not depend on the session in which the test
    // runs.
    SessionEnvironment session;
    session.sessionType = type;
    session.waylandDisplay = wayland;
    session.currentDesktop = desktop;
    session.x11Display = display;
    session.uinputOpens = uinputOpens;
    // The error text is set exactly when uinput does not open, the same rule that
    // namesOfTheBackends() checks on a gathered session. The rows expect this text inside their
    // log lines.
    session.uinputError = uinputOpens ? QString() : QStringLiteral("Permission denied");
    session.waylandGlobals = globals;
    session.portalRemoteDesktop = portal;
    const InputBackendChoice choice = ChooseInputBackend(session, forced);
    QCOMPARE(int(choice.backend), backend);
    QCOMPARE(choice.logLine, logLine);
    QCOMPARE(choice.better, better);
}

void TestInputBackend::namesOfTheBackends() {
    // Each name must lead back to its own backend, so two backends cannot share one.
    for (const InputBackend backend :
         {InputBackend::XTest, InputBackend::Uinput, InputBackend::Wlroots, InputBackend::Portal})
        QCOMPARE(InputBackendFromName(InputBackendName(backend)), std::optional(backend));
    // Names are matched by exact spelling, and an unknown one gives an empty optional rather than
    // a default.
    QCOMPARE(InputBackendFromName(QStringLiteral("XTest")), std::optional<InputBackend>());
    QVERIFY(IsImplemented(InputBackend::Uinput));
    QVERIFY(IsImplemented(InputBackend::Wlroots));
    QVERIFY(IsImplemented(InputBackend::Portal));
    // This machine's kernel has no uinput; a gathered session says why it does not open.
    const SessionEnvironment gathered = GatherSessionEnvironment();
    // Holds on machines with and without uinput: there is an error text if and only if it did not
    // open.
    QCOMPARE(gathered.uinputError.isEmpty(), gathered.uinputOpens);
}

// A socket that takes the connection but never answers (a hung compositor) costs the start at most the
// probe's timeout, and the session then offers nothing; a socket nobody listens on is said as such.
void TestInputBackend::probeGivesUpOnASilentCompositor() {
    QTemporaryDir dir;
    QLocalServer silent;
    // The system completes connections to a listening socket by itself, so the probe gets through
    // although the server never accepts or replies.
    QVERIFY(silent.listen(dir.filePath(QStringLiteral("wayland-silent"))));
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end.
    const QByteArray saved = qgetenv("WAYLAND_DISPLAY");
    qputenv("WAYLAND_DISPLAY", dir.filePath(QStringLiteral("wayland-silent")).toLocal8Bit());
    QString error;
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(ProbeWaylandGlobals(std::chrono::milliseconds(200), &error), QStringList());
    // The lower bound shows that the probe really waited and did not fail at once, with 10 ms of
    // slack for timer rounding; the upper one shows that it gave up.
    QVERIFY2(elapsed.elapsed() >= 190 && elapsed.elapsed() < 1000,
             qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(error, QStringLiteral("the compositor did not answer within 200 ms"));

    // No socket exists under this name, so connecting fails at once, and the error names the path
    // and the system's reason.
    qputenv("WAYLAND_DISPLAY", dir.filePath(QStringLiteral("wayland-none")).toLocal8Bit());
    QCOMPARE(ProbeWaylandGlobals(std::chrono::milliseconds(200), &error), QStringList());
    QCOMPARE(error, QStringLiteral("cannot connect to %1: No such file or directory")
                        .arg(dir.filePath(QStringLiteral("wayland-none"))));
    // WAYLAND_DISPLAY still names the missing socket, so gathering the session must get by without
    // globals and offer no wlroots input.
    const SessionEnvironment session = GatherSessionEnvironment();
    QVERIFY(session.waylandGlobals.isEmpty());
    QVERIFY(!OffersWlrootsInput(session));
    // qgetenv() gives an empty array for an unset variable as well as for an empty one; both end
    // up unset here.
    if (saved.isEmpty())
        qunsetenv("WAYLAND_DISPLAY");
    else
        qputenv("WAYLAND_DISPLAY", saved);
}
