// pinkeys doctor's checks over described machines: each row changes a healthy X11 desktop in one way and
// names the lines that must then read otherwise; every other line stays OK.
#include "cli/DoctorChecks.h"
#include "cli/DoctorProbe.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace pinkeys;

namespace {

// An X11 desktop at the machine with one accessible device, the rule, XTest and a tray.
DoctorEnvironment HealthyDesktop() {
    // Fields left unset here, among them simulators, lock and waylandDisplay, keep what a fresh
    // DoctorEnvironment holds. The healthy output depends on that: its lock line reads free and
    // its simulators line reports no sockets.
    DoctorEnvironment environment;
    // Path, serial and access, in that order. Several rows clear the access flag through
    // devices[0], so this list must keep at least one element.
    environment.devices = {{QStringLiteral("/dev/hidraw3"), QStringLiteral("A1"), true}};
    environment.udevRule = QStringLiteral("/usr/lib/udev/rules.d/70-pinkeys.rules");
    environment.seatState = QStringLiteral("active");
    environment.sessionType = QStringLiteral("x11");
    environment.x11Display = QStringLiteral(":0");
    environment.x11Reachable = true;
    environment.xtest = true;
    environment.inputBackend = QStringLiteral("xtest");
    // Has no effect on the healthy output, where XTest reaches every window. The Wayland rows that
    // stay on XTest quote it as the reason /dev/uinput is not used.
    environment.uinputError = QStringLiteral("Permission denied");
    // Both kinds of tray host are present, and the healthy tray line names the
    // StatusNotifierWatcher. The XEmbed host shows up in the output once a row switches the
    // watcher off.
    environment.xembedTray = true;
    environment.sessionBus = true;
    environment.statusNotifierWatcher = true;
    return environment;
}

// Keeps the order of the checks and compares finished lines, so a change of level, column padding
// or wording fails a test as surely as a change of verdict.
QStringList Formatted(const std::vector<DoctorLine>& lines) {
    QStringList text;
    for (const DoctorLine& line : lines)
        text << FormatDoctorLine(line);
    return text;
}

using Change = std::function<void(DoctorEnvironment&)>;

} // namespace

// Lets a QTest table hold a Change in a column and QFETCH take it out again. The macro specialises
// a Qt template, so it has to stand at global scope, outside the anonymous namespace, and before
// the first addColumn<Change>.
Q_DECLARE_METATYPE(Change)

class TestDoctor : public QObject {
    Q_OBJECT
private slots:
    void healthyDesktop();
    // QTest pairs a test with its table by name: the slot with the _data suffix runs first, then
    // the test runs once per row. Rename both together, or the test loses its rows.
    void oneThingWrong_data();
    void oneThingWrong();
    void lockHolder_data();
    void lockHolder();
    void loginRecord();
};

// Pins the complete report, including the order of its lines. oneThingWrong measures its rows
// against whatever DoctorChecks returns for this same machine, so a mistake in the baseline itself
// is caught here and not there.
void TestDoctor::healthyDesktop() {
    const std::vector<DoctorLine> lines = DoctorChecks(HealthyDesktop());
    QCOMPARE(
        Formatted(lines),
        (QStringList{
            "OK    device       1 device: /dev/hidraw3 (serial A1)",
            "OK    udev rule    installed: /usr/lib/udev/rules.d/70-pinkeys.rules",
            "OK    seat         this user's session is in the foreground of a seat: the rule grants it the "
            "device",
            "OK    node access  read and write on /dev/hidraw3",
            "OK    session      X11 (:0): key injection, F9 and Pause, and screen capture work",
            "OK    XTest        present on :0: scripts can press keys and click",
            "OK    input        XTest: scripts type and click into every window",
            "OK    hot keys     F9 (identify) and Pause (emergency stop) are grabbed on :0",
            "OK    tray         a StatusNotifierWatcher is on the session bus: the icon shows",
            "OK    lock         free: no pinkeys runs; commands open the device themselves",
            "OK    simulators   no simulator sockets",
        }));
    QCOMPARE(DoctorExitCode(lines), 0);
}

// Each row streams its values in the order of the columns: the change, the new lines, the exit
// code. The column names must match the QFETCH names in oneThingWrong.
void TestDoctor::oneThingWrong_data() {
    QTest::addColumn<Change>("change");
    // The lines that differ from the healthy desktop's (check name -> whole line), in order.
    QTest::addColumn<QStringList>("expected");
    // Follows the worst level in the report: the rows with a FAIL line expect 1, while those with
    // nothing worse than WARN expect 0.
    QTest::addColumn<int>("exitCode");

    // The node access line disappears here as well, but a missing line cannot appear in the
    // expected list. The last check of oneThingWrong covers it by tying that line to a non-empty
    // device list.
    QTest::newRow("no device")
        << Change([](DoctorEnvironment& e) { e.devices.clear(); })
        << QStringList{"FAIL  device       no device 5131:2019 is plugged in. Fix: plug it "
                       "in and check that `lsusb -d 5131:2019` lists it; try another cable "
                       "or USB port"}
        << 1;
    // One live simulator turns the missing device from FAIL into WARN, so the exit code drops from
    // 1 to 0 compared with the row above. The simulators line stays OK but differs from the
    // baseline, so it is listed too.
    QTest::newRow("no device, a simulator")
        << Change([](DoctorEnvironment& e) {
               e.devices.clear();
               e.simulators = {{"/run/user/1000/pinkeys-devsim/A.sock", true}};
           })
        << QStringList{"WARN  device       no device 5131:2019 is plugged in, but 1 simulated device is "
                       "published. "
                       "Fix: run pinkeys with --devsim to use it, or plug the device in",
                       "OK    simulators   1 simulated device (pinkeys --devsim lists them): "
                       "/run/user/1000/pinkeys-devsim/A.sock"}
        << 0;
    // The rule is installed and the seat is active, so the advice is to have the rule applied
    // again. The same failure gets other advice in the rows "no rule" and "SSH login, no
    // permission", depending on what else is wrong.
    QTest::newRow("no permission") << Change([](DoctorEnvironment& e) { e.devices[0].access = false; })
                                   << QStringList{"FAIL  node access  no permission to read and write "
                                                  "/dev/hidraw3. Fix: plug the device in "
                                                  "again, or run `sudo udevadm trigger "
                                                  "--subsystem-match=hidraw`, so that the rule applies"}
                                   << 1;
    // The missing rule is a FAIL here because the device cannot be opened either. The node access
    // advice then points up to the rule line, since replugging helps once the rule exists.
    QTest::newRow("no rule")
        << Change([](DoctorEnvironment& e) {
               e.udevRule.clear();
               e.devices[0].access = false;
           })
        << QStringList{"FAIL  udev rule    70-pinkeys.rules is not installed: without it only root may open "
                       "the "
                       "device. Fix: install the pinkeys package, or `sudo cp packaging/70-pinkeys.rules "
                       "/etc/udev/rules.d/ && sudo udevadm control --reload && sudo udevadm trigger "
                       "--subsystem-match=hidraw`",
                       "FAIL  node access  no permission to read and write /dev/hidraw3. Fix: install the "
                       "udev rule "
                       "(see above), then plug the device in again"}
        << 1;
    // With no device there is nothing to show that access works without the rule, so the rule line
    // stays a FAIL. Two causes give two lines, and no node access line follows.
    QTest::newRow("no rule, no device")
        << Change([](DoctorEnvironment& e) {
               e.udevRule.clear();
               e.devices.clear();
           })
        << QStringList{"FAIL  device       no device 5131:2019 is plugged in. Fix: plug it in and check that "
                       "`lsusb -d 5131:2019` lists it; try another cable or USB port",
                       "FAIL  udev rule    70-pinkeys.rules is not installed: without it only root may open "
                       "the "
                       "device. Fix: install the pinkeys package, or `sudo cp packaging/70-pinkeys.rules "
                       "/etc/udev/rules.d/ && sudo udevadm control --reload && sudo udevadm trigger "
                       "--subsystem-match=hidraw`"}
        << 1;
    // Access stays true from the healthy desktop, so the missing rule is merely a WARN and the
    // node access line remains OK. This is the counterpart of "no rule", which differs from it in
    // the access flag alone.
    QTest::newRow("no rule, reachable anyway")
        << Change([](DoctorEnvironment& e) { e.udevRule.clear(); })
        << QStringList{"WARN  udev rule    70-pinkeys.rules is not installed, but the device may be opened "
                       "all the "
                       "same (another rule or a group grants it). Fix: install the pinkeys package so that "
                       "access "
                       "does not hang on that"}
        << 0;
    // Any text the seat state holds is not enough: "online" is quoted in the warning, while
    // "active" passes in the baseline. With the rule present, the node access advice sends the
    // user to the seat line instead of to udev.
    QTest::newRow("SSH login, no permission")
        << Change([](DoctorEnvironment& e) {
               e.seatState = QStringLiteral("online");
               e.devices[0].access = false;
           })
        << QStringList{"WARN  seat         this user has no session in the foreground of a seat (logind: "
                       "online; "
                       "an SSH login or a switched-away session), and the rule grants the device to that "
                       "session "
                       "only. Fix: use pinkeys from the desktop session at the machine",
                       "FAIL  node access  no permission to read and write /dev/hidraw3. Fix: use pinkeys "
                       "from the "
                       "desktop session at the machine (see seat above)"}
        << 1;
    // An empty state stands for a user logind does not know, which is worded differently from a
    // known but inactive one. The device is still accessible in this row, so the node access line
    // stays OK and the exit code is 0.
    QTest::newRow("no logind") << Change([](DoctorEnvironment& e) { e.seatState.clear(); })
                               << QStringList{"WARN  seat         systemd-logind keeps no session of this "
                                              "user, and the rule grants the "
                                              "device through logind only. Fix: log in at the machine "
                                              "(display manager or console), or "
                                              "grant access by group in a rule of your own"}
                               << 0;
    // The X display still answers, so the XTest line stays OK while three others become warnings.
    // The backend is still xtest, and the uinputError text from HealthyDesktop appears in the
    // brackets of the input line.
    QTest::newRow("Wayland session with XWayland")
        << Change([](DoctorEnvironment& e) {
               e.sessionType = QStringLiteral("wayland");
               e.waylandDisplay = true;
           })
        << QStringList{"WARN  session      Wayland with XWayland (:0): injected keys and clicks reach "
                       "XWayland "
                       "windows only, F9 and Pause work only while an XWayland window has the focus, and "
                       "screen "
                       "capture sees XWayland windows only. Fix: bind desktop shortcuts to `pinkeys "
                       "identify` and "
                       "`pinkeys stop`, or log in to an X11 session",
                       "WARN  input        XTest: scripts type and click into XWayland windows only "
                       "(/dev/uinput: "
                       "Permission denied). Fix: let the seat's user write to /dev/uinput (install "
                       "packaging/70-pinkeys-uinput.rules, see the README), then scripts reach every window",
                       "WARN  hot keys     F9 (identify) and Pause (emergency stop) reach pinkeys only from "
                       "XWayland windows. Fix: bind desktop shortcuts: `pinkeys identify` on F9 and `pinkeys "
                       "stop` "
                       "on Pause"}
        << 0;
    // Switching the backend to uinput makes the input line OK and drops the part about injected
    // keys and clicks from the session line. The hot key warning stays, because typing into
    // windows does not help in receiving F9 and Pause.
    QTest::newRow("Wayland session with uinput")
        << Change([](DoctorEnvironment& e) {
               e.sessionType = QStringLiteral("wayland");
               e.waylandDisplay = true;
               e.inputBackend = QStringLiteral("uinput");
               e.uinputOpens = true;
               e.uinputError.clear();
           })
        << QStringList{"WARN  session      Wayland with XWayland (:0): F9 and Pause work only while an "
                       "XWayland "
                       "window has the focus, and screen capture sees XWayland windows only. Fix: bind "
                       "desktop "
                       "shortcuts to `pinkeys identify` and `pinkeys stop`, or log in to an X11 session",
                       "OK    input        uinput (/dev/uinput opens): scripts type and click into every "
                       "window",
                       "WARN  hot keys     F9 (identify) and Pause (emergency stop) reach pinkeys only from "
                       "XWayland windows. Fix: bind desktop shortcuts: `pinkeys identify` on F9 and `pinkeys "
                       "stop` "
                       "on Pause"}
        << 0;
    QTest::newRow("Wayland session without XWayland")
        << Change([](DoctorEnvironment& e) {
               e.sessionType = QStringLiteral("wayland");
               e.waylandDisplay = true;
               e.x11Display.clear();
               // The extension and the XEmbed tray live on the X display, so they go with it. The
               // tray line still stays OK through the StatusNotifierWatcher, which is left
               // running, and the XTest line says it was not checked instead of reporting a
               // missing extension.
               e.x11Reachable = e.xtest = e.xembedTray = false;
           })
        << QStringList{"FAIL  session      Wayland without XWayland: scripts cannot inject keys or clicks, "
                       "F9 and "
                       "Pause do not work, and the screen cannot be captured. Fix: enable XWayland, or log "
                       "in to an "
                       "X11 session",
                       "WARN  XTest        not checked: no X display",
                       "WARN  input        XTest: scripts type and click into XWayland windows only "
                       "(/dev/uinput: "
                       "Permission denied). Fix: let the seat's user write to /dev/uinput (install "
                       "packaging/70-pinkeys-uinput.rules, see the README), then scripts reach every window",
                       "WARN  hot keys     F9 (identify) and Pause (emergency stop) reach pinkeys only from "
                       "XWayland windows. Fix: bind desktop shortcuts: `pinkeys identify` on F9 and `pinkeys "
                       "stop` "
                       "on Pause"}
        << 1;
    // A console login is a WARN, not a FAIL, because the device can still be programmed from it,
    // so the exit code is 0. With the session bus left up, the tray line says the watcher is
    // missing on the bus; compare "no tray", where the bus is gone too.
    QTest::newRow("text console")
        << Change([](DoctorEnvironment& e) {
               e.sessionType = QStringLiteral("tty");
               e.x11Display.clear();
               e.x11Reachable = e.xtest = e.xembedTray = false;
               e.inputBackend.clear();
               e.statusNotifierWatcher = false;
           })
        << QStringList{"WARN  session      no graphical session (tty): programming the device works; "
                       "scripts, F9, "
                       "Pause and screen capture need a desktop. Fix: run pinkeys in the desktop session",
                       "WARN  XTest        not checked: no X display",
                       "WARN  input        none: no X display and no Wayland session to type into. Fix: run "
                       "pinkeys in the desktop session",
                       "WARN  hot keys     no desktop to grab F9 and Pause on: `pinkeys identify` and "
                       "`pinkeys "
                       "stop` do their work. Fix: run pinkeys in the desktop session",
                       "WARN  tray         no tray host (no XEmbed system tray, no StatusNotifierWatcher on "
                       "the "
                       "session bus): the window minimises to the taskbar instead of the tray. Fix: add a "
                       "notification area to the panel (on GNOME: the AppIndicator extension)"}
        << 0;
    // x11Display keeps ":0", so the session line reports a display that does not answer, which is
    // a FAIL, instead of no graphical session. Reachability is judged before the extension: xtest
    // is false as well, yet the XTest line reads "not checked".
    QTest::newRow("display unreachable")
        << Change([](DoctorEnvironment& e) { e.x11Reachable = e.xtest = e.xembedTray = false; })
        << QStringList{"FAIL  session      the X display :0 cannot be reached: scripts, F9, Pause and "
                       "capture need "
                       "it. Fix: run pinkeys in the desktop session, or set DISPLAY and XAUTHORITY to it",
                       "WARN  XTest        not checked: no X display",
                       "WARN  input        XTest, which needs the X display: scripts cannot type or click "
                       "now. "
                       "Fix: see the session and XTest lines",
                       "WARN  hot keys     no desktop to grab F9 and Pause on: `pinkeys identify` and "
                       "`pinkeys "
                       "stop` do their work. Fix: run pinkeys in the desktop session"}
        << 1;
    // Here the display answers, so the absent extension is a real finding and a FAIL. The hot keys
    // line stays OK, since grabbing keys does not rest on XTest.
    QTest::newRow("no XTest")
        << Change([](DoctorEnvironment& e) { e.xtest = false; })
        << QStringList{"FAIL  XTest        the X server of :0 has no XTEST extension: scripts cannot press "
                       "keys or "
                       "click. Fix: enable the extension in the X server (Xorg and Xvfb have it unless it is "
                       "switched off)",
                       "WARN  input        XTest, which needs the X display: scripts cannot type or click "
                       "now. "
                       "Fix: see the session and XTest lines"}
        << 1;
    // The desktop name picks the advice on the hot keys line: sway gets ready bindsym lines for
    // its config instead of the general hint. The wlroots backend makes the input line OK even
    // though uinputError is still set.
    QTest::newRow("sway without the portal's shortcuts")
        << Change([](DoctorEnvironment& e) {
               e.sessionType = QStringLiteral("wayland");
               e.waylandDisplay = true;
               e.currentDesktop = QStringLiteral("sway");
               e.inputBackend = QStringLiteral("wlroots");
           })
        << QStringList{"WARN  session      Wayland with XWayland (:0): F9 and Pause work only while an "
                       "XWayland "
                       "window has the focus, and screen capture sees XWayland windows only. Fix: bind "
                       "desktop "
                       "shortcuts to `pinkeys identify` and `pinkeys stop`, or log in to an X11 session",
                       "OK    input        wlroots: scripts type and click into every window",
                       "WARN  hot keys     F9 (identify) and Pause (emergency stop) reach pinkeys only from "
                       "XWayland windows. Fix: add `bindsym F9 exec pinkeys identify` and `bindsym Pause "
                       "exec "
                       "pinkeys stop` to ~/.config/sway/config and reload sway"}
        << 0;
    // shortcutsPortal is what turns the hot keys line to OK; the portal input backend accounts for
    // the input line alone.
    QTest::newRow("GNOME with the portal's shortcuts")
        << Change([](DoctorEnvironment& e) {
               e.sessionType = QStringLiteral("wayland");
               e.waylandDisplay = true;
               e.currentDesktop = QStringLiteral("GNOME");
               e.inputBackend = QStringLiteral("portal");
               e.shortcutsPortal = true;
           })
        << QStringList{"WARN  session      Wayland with XWayland (:0): F9 and Pause work only while an "
                       "XWayland "
                       "window has the focus, and screen capture sees XWayland windows only. Fix: bind "
                       "desktop "
                       "shortcuts to `pinkeys identify` and `pinkeys stop`, or log in to an X11 session",
                       "OK    input        portal: scripts type and click into every window",
                       "OK    hot keys     the desktop portal's global shortcuts bind F9 (identify) and "
                       "Pause "
                       "(emergency stop); the desktop may ask once"}
        << 0;
    // All three flags fall, so the text adds that no session bus was reached. Losing the tray
    // costs a warning and leaves the exit code at 0.
    QTest::newRow("no tray")
        << Change([](DoctorEnvironment& e) { e.xembedTray = e.statusNotifierWatcher = e.sessionBus = false; })
        << QStringList{"WARN  tray         no tray host (no XEmbed system tray, no StatusNotifierWatcher on "
                       "D-Bus, "
                       "no session bus reached): the window minimises to the taskbar instead of the tray. "
                       "Fix: add "
                       "a notification area to the panel (on GNOME: the AppIndicator extension)"}
        << 0;
    // A line that is still OK but worded differently counts as a difference, so this row pins the
    // fallback from the watcher to the XEmbed tray.
    QTest::newRow("XEmbed tray only")
        << Change([](DoctorEnvironment& e) { e.statusNotifierWatcher = false; })
        << QStringList{"OK    tray         an XEmbed system tray runs on :0: the icon shows"} << 0;
    // The flag beside each path tells a live socket from a leftover one, and the two are counted
    // apart: one true and one false give "1 simulated device" and "1 socket left". The leftover
    // makes the line a WARN; with the live one alone, as in "no device, a simulator", it is OK.
    QTest::newRow("a simulator that ended")
        << Change([](DoctorEnvironment& e) {
               e.simulators = {{"/run/user/1000/pinkeys-devsim/A.sock", true},
                               {"/run/user/1000/pinkeys-devsim/B.sock", false}};
           })
        << QStringList{"WARN  simulators   1 simulated device (pinkeys --devsim lists them): "
                       "/run/user/1000/pinkeys-devsim/A.sock; 1 socket left by simulators that ended: "
                       "/run/user/1000/pinkeys-devsim/B.sock. Fix: remove it"}
        << 0;
}

// Applies the row's change to a fresh healthy machine, runs the checks on it, and keeps the lines
// that the healthy report does not contain.
void TestDoctor::oneThingWrong() {
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);
    const QStringList healthy = Formatted(DoctorChecks(HealthyDesktop()));
    // Built anew for every row, so that a change made by one row cannot reach the next.
    DoctorEnvironment environment = HealthyDesktop();
    change(environment);
    const std::vector<DoctorLine> lines = DoctorChecks(environment);

    // Lines are looked up by their whole text, not by position. A line that vanished, or an
    // unchanged one that moved, therefore leaves no trace in this list; healthyDesktop fixes the
    // order for the baseline.
    QStringList differing;
    for (const QString& line : Formatted(lines)) {
        if (!healthy.contains(line))
            differing << line;
    }
    // Compares the order as well, so the expected lines must be written in the order of the
    // report: session before XTest, input before hot keys.
    QCOMPARE(differing, expected);
    QCOMPARE(DoctorExitCode(lines), exitCode);
    // Every line that is not OK says what to do, unless it only says what could not be looked at.
    for (const DoctorLine& line : lines) {
        // Excuses lines such as "not checked: no X display", whose remedy stands on the session
        // line. The text tested here is the part after the level and the check name, which is why
        // startsWith works.
        if (line.level != CheckLevel::Ok && !line.text.startsWith(QStringLiteral("not checked")))
            QVERIFY2(line.text.contains(QStringLiteral("Fix: ")), qPrintable(line.text));
    }
    // Without a device there is no node to look at.
    QCOMPARE(std::any_of(lines.begin(), lines.end(),
                         [](const DoctorLine& line) { return line.check == QStringLiteral("node access"); }),
             !environment.devices.empty());
}

// The holder travels as an int, which a QTest column takes without a metatype declaration, and
// lockHolder casts it back to the enum.
void TestDoctor::lockHolder_data() {
    QTest::addColumn<int>("holder");
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("expected");
    using Holder = DoctorEnvironment::Lock::Holder;
    // The qint64 casts matter: QTest checks each value against the type of its column, and a plain
    // int does not match. The process number must show up twice in this line, once as the holder
    // and once in the kill command.
    QTest::newRow("agent")
        << int(Holder::ThisUser) << qint64(4242) << "agent"
        << "OK    lock         held by the background agent (process 4242): commands hand their "
           "work to it; stop it with `systemctl --user stop pinkeys-agent.service` or `kill 4242`";
    // For a window the line names the process but offers no command to stop it, unlike the agent's
    // line.
    QTest::newRow("window")
        << int(Holder::ThisUser) << qint64(77) << "window"
        << "OK    lock         held by the pinkeys window (process 77): commands hand their work "
           "to it";
    // A zero pid and an empty role mean the holder is known to be this user's but not which
    // process it is, so the line leaves out both instead of printing process 0.
    QTest::newRow("record gone") << int(Holder::ThisUser) << qint64(0) << ""
                                 << "OK    lock         held by pinkeys: commands hand their work to it";
    // The one holder in this table that gives a WARN: its pid is not known either, so the advice
    // is a command that finds the process.
    QTest::newRow("another user")
        << int(Holder::OtherUser) << qint64(0) << ""
        << "WARN  lock         the instance name is held by a process of another user; only "
           "the lock file keeps pinkeys single. Fix: end that process (`ss -xlp | grep "
           "pinkeys` shows it)";
}

// Looks for one complete line in the report and leaves the others alone. The exit code is not
// compared here.
void TestDoctor::lockHolder() {
    QFETCH(int, holder);
    QFETCH(qint64, pid);
    QFETCH(QString, role);
    QFETCH(QString, expected);
    DoctorEnvironment environment = HealthyDesktop();
    // The braces fill the lock by position, so holder, pid and role must keep the order in which
    // the struct declares them.
    environment.lock = {DoctorEnvironment::Lock::Holder(holder), pid, role};
    QVERIFY(Formatted(DoctorChecks(environment)).contains(expected));
}

void TestDoctor::loginRecord() {
    // The value is found behind a comment and another key, and ends at the line break, so the
    // SESSIONS line that follows does not leak into it.
    QCOMPARE(LoginStateFromRecord("# This is private data. Do not parse.\nNAME=ann\nSTATE=active\n"
                                  "SESSIONS=3 c1\n"),
             QStringLiteral("active"));
    // A last line without a line break still yields its value, and a state other than "active" is
    // handed on as it stands.
    QCOMPARE(LoginStateFromRecord("NAME=ann\nSTATE=lingering"), QStringLiteral("lingering"));
    // A record without a STATE key gives an empty string, as does the empty record below. The same
    // empty text in seatState leads to the warning of the "no logind" row.
    QCOMPARE(LoginStateFromRecord("NAME=ann\n"), QString());
    QCOMPARE(LoginStateFromRecord(""), QString());
}

// Starts a QCoreApplication, so the test runs without a display; the desktops in the rows are
// plain data. The .moc include below is needed because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestDoctor)
#include "TestDoctor.moc"
