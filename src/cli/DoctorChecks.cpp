/*
 * Turns a gathered DoctorEnvironment into the lines of the doctor report, formats them and derives
 * the exit code. Each check reads only the environment it is given, and tests its cases from the
 * most decisive to the fallback, returning at the first that fits. DoctorChecks runs them in a
 * fixed order, which matters because some texts point the reader to other lines, such as "see
 * above". A text that is not OK carries its remedy after "Fix:", except where a check could not be
 * made. FormatDoctorLine and DoctorExitCode then work on the finished lines alone.
 */
#include "cli/DoctorChecks.h"

#include <QStringList>

#include <algorithm>

namespace pinkeys {
namespace {

using Level = CheckLevel;

// Only a count of 1 takes the singular: 1 gives "1 socket", while 0 and 2 give "0 sockets" and "2
// sockets". Both words must be Latin-1.
QString Plural(qsizetype count, const char* one, const char* many) {
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

// Sockets left by simulators that ended do not count, so they cannot soften a missing device to a
// warning in DeviceCheck.
std::size_t LiveSimulators(const DoctorEnvironment& environment) {
    return static_cast<std::size_t>(std::count_if(environment.simulators.begin(),
                                                  environment.simulators.end(),
                                                  [](const auto& simulator) { return simulator.alive; }));
}

// True for an empty list as well, so a caller that means "there is a device and it opens" must
// test for devices first, as UdevRuleCheck does.
bool AllDevicesAccessible(const DoctorEnvironment& environment) {
    return std::all_of(environment.devices.begin(), environment.devices.end(),
                       [](const auto& device) { return device.access; });
}

// A plugged-in device settles the check, whether or not it may be opened; access is left to
// NodeAccessCheck. Simulated devices are looked at only when there is no real one.
DoctorLine DeviceCheck(const DoctorEnvironment& environment) {
    const QString check = QStringLiteral("device");
    if (!environment.devices.empty()) {
        QStringList found;
        for (const auto& device : environment.devices) {
            // Both values go into one arg() call, which replaces the markers in a single pass.
            // With chained calls, a percent sign and digit inside the first value would be taken
            // for a marker.
            found << QStringLiteral("%1 (%2)").arg(
                device.node, device.serial.isEmpty() ? QStringLiteral("no serial")
                                                     : QStringLiteral("serial ") + device.serial);
        }
        return {Level::Ok, check,
                Plural(qsizetype(environment.devices.size()), "device", "devices") + QStringLiteral(": ") +
                    found.join(QStringLiteral(", "))};
    }
    // Only a warning, since the tool can still be used with --devsim. With one live simulator the
    // text reads "1 simulated device is published" and "use it"; with two, "2 simulated devices
    // are published" and "use them".
    if (const std::size_t simulated = LiveSimulators(environment); simulated > 0) {
        return {Level::Warn, check,
                QStringLiteral("no device 5131:2019 is plugged in, but %1 published. Fix: run pinkeys with "
                               "--devsim to use %2, or plug the device in")
                    .arg(Plural(qsizetype(simulated), "simulated device is", "simulated devices are"),
                         simulated == 1 ? QStringLiteral("it") : QStringLiteral("them"))};
    }
    return {Level::Fail, check,
            QStringLiteral("no device 5131:2019 is plugged in. Fix: plug it in and check that "
                           "`lsusb -d 5131:2019` lists it; try another cable or USB port")};
}

// The rule file is judged by its presence only; whether it took effect on the nodes shows in
// NodeAccessCheck.
DoctorLine UdevRuleCheck(const DoctorEnvironment& environment) {
    const QString check = QStringLiteral("udev rule");
    if (!environment.udevRule.isEmpty())
        return {Level::Ok, check, QStringLiteral("installed: ") + environment.udevRule};
    // A missing rule is a warning only if there are devices and every one opens. With two devices
    // of which one is denied, or with none plugged in, nothing shows that access works without the
    // rule, and the check fails.
    if (!environment.devices.empty() && AllDevicesAccessible(environment)) {
        return {
            Level::Warn, check,
            QStringLiteral("70-pinkeys.rules is not installed, but the device may be opened all the same "
                           "(another rule or a group grants it). Fix: install the pinkeys package so that "
                           "access does not hang on that")};
    }
    return {Level::Fail, check,
            QStringLiteral("70-pinkeys.rules is not installed: without it only root may open the device. "
                           "Fix: install the pinkeys package, or `sudo cp packaging/70-pinkeys.rules "
                           "/etc/udev/rules.d/ && sudo udevadm control --reload && sudo udevadm trigger "
                           "--subsystem-match=hidraw`")};
}

// Tells whether logind sees the user in the foreground of a seat, the condition under which the
// rule grants access. It never fails: access may come from elsewhere, and NodeAccessCheck reports
// a real denial.
DoctorLine SeatCheck(const DoctorEnvironment& environment) {
    const QString check = QStringLiteral("seat");
    if (environment.seatState == QLatin1String("active")) {
        return {Level::Ok, check,
                QStringLiteral("this user's session is in the foreground of a seat: the rule grants it the "
                               "device")};
    }
    // Empty means that logind has no record of the user, which calls for another remedy than a
    // session that exists but is not in the foreground.
    if (environment.seatState.isEmpty()) {
        return {
            Level::Warn, check,
            QStringLiteral("systemd-logind keeps no session of this user, and the rule grants the device "
                           "through logind only. Fix: log in at the machine (display manager or console), "
                           "or grant access by group in a rule of your own")};
    }
    // Any other state ends here and is quoted as it is, so "online" gives "(logind: online; an SSH
    // login ...)".
    return {Level::Warn, check,
            QStringLiteral("this user has no session in the foreground of a seat (logind: %1; an SSH login "
                           "or a switched-away session), and the rule grants the device to that session "
                           "only. Fix: use pinkeys from the desktop session at the machine")
                .arg(environment.seatState)};
}

// Needs at least one device: with an empty list nothing is denied, and the result would be an OK
// line that names no node. DoctorChecks keeps to this by leaving the check out when there is no
// device.
DoctorLine NodeAccessCheck(const DoctorEnvironment& environment) {
    const QString check = QStringLiteral("node access");
    QStringList allowed;
    QStringList denied;
    for (const auto& device : environment.devices)
        (device.access ? allowed : denied) << device.node;
    // A single denied node is enough to fail, and the failure then names the denied nodes only.
    if (denied.isEmpty())
        return {Level::Ok, check, QStringLiteral("read and write on ") + allowed.join(QStringLiteral(", "))};
    // The remedies go from cause to effect. Without a rule the seat does not matter; with a rule
    // but no active session the rule has nobody to grant the node to; with both in place, what
    // remains is that the rule was not applied to this node, so udev has to handle the device
    // again.
    QString fix;
    if (environment.udevRule.isEmpty())
        fix = QStringLiteral("install the udev rule (see above), then plug the device in again");
    else if (environment.seatState != QLatin1String("active"))
        fix = QStringLiteral("use pinkeys from the desktop session at the machine (see seat above)");
    else
        fix = QStringLiteral(
            "plug the device in again, or run `sudo udevadm trigger --subsystem-match=hidraw`, "
            "so that the rule applies");
    return {Level::Fail, check,
            QStringLiteral("no permission to read and write %1. Fix: %2")
                .arg(denied.join(QStringLiteral(", ")), fix)};
}

// Either sign is enough, so a session whose type is unset or "tty" still counts when
// WAYLAND_DISPLAY is set. Callers ask this before they look at x11Reachable, because XWayland also
// makes an X display reachable and the session would pass for plain X11.
bool WaylandSession(const DoctorEnvironment& environment) {
    return environment.sessionType == QLatin1String("wayland") || environment.waylandDisplay;
}

// Rates what the session allows, from the kind of session and whether its X display answers.
// Wayland is a warning with XWayland and a failure without; plain X11 is OK when reachable.
DoctorLine SessionCheck(const DoctorEnvironment& environment) {
    const QString check = QStringLiteral("session");
    if (WaylandSession(environment)) {
        if (environment.x11Reachable) {
            // The clause is added only when keys go through XTest, as other backends are not bound
            // to XWayland windows. It ends in a comma and a blank because %2 stands directly
            // before "F9" in the text; left empty, the sentence simply starts at "F9".
            const QString keys =
                environment.inputBackend == QLatin1String("xtest")
                    ? QStringLiteral("injected keys and clicks reach XWayland windows only, ")
                    : QString();
            return {Level::Warn, check,
                    QStringLiteral(
                        "Wayland with XWayland (%1): %2F9 and Pause work only while an XWayland window "
                        "has the focus, and screen capture sees XWayland windows only. Fix: bind desktop "
                        "shortcuts to `pinkeys identify` and `pinkeys stop`, or log in to an X11 session")
                        .arg(environment.x11Display, keys)};
        }
        return {Level::Fail, check,
                QStringLiteral("Wayland without XWayland: scripts cannot inject keys or clicks, F9 and Pause "
                               "do not work, and the screen cannot be captured. Fix: enable XWayland, or log "
                               "in to an X11 session")};
    }
    if (environment.x11Reachable) {
        return {Level::Ok, check,
                QStringLiteral("X11 (%1): key injection, F9 and Pause, and screen capture work")
                    .arg(environment.x11Display)};
    }
    // A display that is named but does not answer is a failure, since a desktop was expected
    // there. Having no display at all, as on a console or over SSH, is only the warning below,
    // because the device can still be programmed.
    if (!environment.x11Display.isEmpty()) {
        return {Level::Fail, check,
                QStringLiteral("the X display %1 cannot be reached: scripts, F9, Pause and capture need it. "
                               "Fix: run pinkeys in the desktop session, or set DISPLAY and XAUTHORITY to it")
                    .arg(environment.x11Display)};
    }
    // The brackets show the session type, for example "(tty)", or "(no DISPLAY)" when the type is
    // unset.
    return {
        Level::Warn, check,
        QStringLiteral("no graphical session (%1): programming the device works; scripts, F9, Pause and "
                       "screen capture need a desktop. Fix: run pinkeys in the desktop session")
            .arg(environment.sessionType.isEmpty() ? QStringLiteral("no DISPLAY") : environment.sessionType)};
}

// The xtest flag means something only after a connection to the display, so an unreachable display
// is "not checked" rather than a missing extension. A warning is enough there, because
// SessionCheck has already reported the display itself.
DoctorLine XTestCheck(const DoctorEnvironment& environment) {
    const QString check = QStringLiteral("XTest");
    if (!environment.x11Reachable)
        return {Level::Warn, check, QStringLiteral("not checked: no X display")};
    if (environment.xtest) {
        return {
            Level::Ok, check,
            QStringLiteral("present on %1: scripts can press keys and click").arg(environment.x11Display)};
    }
    return {
        Level::Fail, check,
        QStringLiteral("the X server of %1 has no XTEST extension: scripts cannot press keys or click. Fix: "
                       "enable the extension in the X server (Xorg and Xvfb have it unless it is "
                       "switched off)")
            .arg(environment.x11Display)};
}

// The backend of the script runs' keys and clicks, and what a better one needs.
DoctorLine InputCheck(const DoctorEnvironment& environment) {
    // Rates the backend by how many windows it reaches: "xtest" depends on the session and the X
    // server, while the others are taken to reach every window.
    const QString check = QStringLiteral("input");
    const QString backend = environment.inputBackend;
    if (backend == QLatin1String("xtest")) {
        if (!WaylandSession(environment)) {
            // The backend name alone does not prove that XTest works: it can be "xtest" while the
            // display is unreachable or lacks the extension, so both facts are tested here.
            if (environment.x11Reachable && environment.xtest)
                return {Level::Ok, check, QStringLiteral("XTest: scripts type and click into every window")};
            return {
                Level::Warn, check,
                QStringLiteral("XTest, which needs the X display: scripts cannot type or click now. Fix: see "
                               "the session and XTest lines")};
        }
        // In a Wayland session XTest reaches only the windows of the XWayland server. The reason
        // why /dev/uinput did not open is shown, or "not tried" when none was recorded.
        return {Level::Warn, check,
                QStringLiteral(
                    "XTest: scripts type and click into XWayland windows only (/dev/uinput: %1). Fix: let "
                    "the seat's user write to /dev/uinput (install packaging/70-pinkeys-uinput.rules, see "
                    "the README), then scripts reach every window")
                    .arg(environment.uinputError.isEmpty() ? QStringLiteral("not tried")
                                                           : environment.uinputError)};
    }
    if (backend == QLatin1String("uinput"))
        return {Level::Ok, check,
                QStringLiteral("uinput (/dev/uinput opens): scripts type and click into every window")};
    // Any other name is reported as reaching every window. A new backend with narrower reach needs
    // a branch of its own above this one.
    if (!backend.isEmpty())
        return {Level::Ok, check,
                QStringLiteral("%1: scripts type and click into every window").arg(backend)};
    // An empty name means that no backend was chosen, as GatherDoctorEnvironment leaves it when
    // there is neither a DISPLAY nor a Wayland session.
    return {Level::Warn, check,
            QStringLiteral("none: no X display and no Wayland session to type into. Fix: run pinkeys in the "
                           "desktop session")};
}

// Where desktop shortcuts are bound on the session's desktop, for `pinkeys identify` and `pinkeys stop`.
QString ShortcutAdvice(const QString& currentDesktop) {
    // XDG_CURRENT_DESKTOP can hold several names separated by colons, in mixed case. Lower case
    // and a substring search let "ubuntu:GNOME" match "gnome"; the first match in the order below
    // wins.
    const QString desktop = currentDesktop.toLower();
    if (desktop.contains(QLatin1String("gnome")))
        return QStringLiteral("in Settings > Keyboard > View and Customize Shortcuts > Custom Shortcuts, add "
                              "`pinkeys identify` on F9 and `pinkeys stop` on Pause");
    if (desktop.contains(QLatin1String("kde")))
        return QStringLiteral("in System Settings > Keyboard > Shortcuts > Add New > Command or Script, add "
                              "`pinkeys identify` on F9 and `pinkeys stop` on Pause");
    if (desktop.contains(QLatin1String("sway")))
        return QStringLiteral(
            "add `bindsym F9 exec pinkeys identify` and `bindsym Pause exec pinkeys stop` to "
            "~/.config/sway/config and reload sway");
    // Also the answer for an empty or unknown desktop. Like the others, it starts in lower case
    // and has no full stop, since HotKeyCheck puts it after "Fix: ".
    return QStringLiteral("bind desktop shortcuts: `pinkeys identify` on F9 and `pinkeys stop` on Pause");
}

// F9 (identify) and Pause (emergency stop) from any application.
DoctorLine HotKeyCheck(const DoctorEnvironment& environment) {
    // Never a failure, because `pinkeys identify` and `pinkeys stop` do the same work without the
    // keys.
    const QString check = QStringLiteral("hot keys");
    if (WaylandSession(environment)) {
        // The portal counts only in a Wayland session; under X11 the keys are grabbed on the
        // display, so the flag is not looked at there.
        if (environment.shortcutsPortal)
            return {Level::Ok, check,
                    QStringLiteral(
                        "the desktop portal's global shortcuts bind F9 (identify) and Pause (emergency "
                        "stop); the desktop may ask once")};
        return {Level::Warn, check,
                QStringLiteral(
                    "F9 (identify) and Pause (emergency stop) reach pinkeys only from XWayland windows. "
                    "Fix: %1")
                    .arg(ShortcutAdvice(environment.currentDesktop))};
    }
    if (environment.x11Reachable)
        return {Level::Ok, check,
                QStringLiteral("F9 (identify) and Pause (emergency stop) are grabbed on %1")
                    .arg(environment.x11Display)};
    return {Level::Warn, check,
            QStringLiteral(
                "no desktop to grab F9 and Pause on: `pinkeys identify` and `pinkeys stop` do their work. "
                "Fix: run pinkeys in the desktop session")};
}

// One kind of tray host is enough. The StatusNotifierWatcher is asked first, so with both present
// the line names that one.
DoctorLine TrayCheck(const DoctorEnvironment& environment) {
    const QString check = QStringLiteral("tray");
    if (environment.statusNotifierWatcher)
        return {Level::Ok, check,
                QStringLiteral("a StatusNotifierWatcher is on the session bus: the icon shows")};
    if (environment.xembedTray) {
        return {
            Level::Ok, check,
            QStringLiteral("an XEmbed system tray runs on %1: the icon shows").arg(environment.x11Display)};
    }
    // The session bus changes only the wording: an absent watcher on a bus that answered is told
    // apart from a bus that was never reached, where a watcher could not be seen.
    return {
        Level::Warn, check,
        QStringLiteral("no tray host (no XEmbed system tray, no StatusNotifierWatcher on %1): the window "
                       "minimises to the taskbar instead of the tray. Fix: add a notification area to the "
                       "panel (on GNOME: the AppIndicator extension)")
            .arg(environment.sessionBus ? QStringLiteral("the session bus")
                                        : QStringLiteral("D-Bus, no session bus reached"))};
}

// Tells who holds the single instance and so who will do the work of a command. Only a holder of
// another user is a warning, since commands cannot hand their work to it.
DoctorLine LockCheck(const DoctorEnvironment& environment) {
    const QString check = QStringLiteral("lock");
    const DoctorEnvironment::Lock& lock = environment.lock;
    switch (lock.holder) {
    case DoctorEnvironment::Lock::Holder::Nobody:
        return {Level::Ok, check,
                QStringLiteral("free: no pinkeys runs; commands open the device themselves")};
    case DoctorEnvironment::Lock::Holder::OtherUser:
        return {Level::Warn, check,
                QStringLiteral("the instance name is held by a process of another user; only the lock file "
                               "keeps pinkeys single. Fix: end that process (`ss -xlp | grep pinkeys` shows "
                               "it)")};
    // Leaves the switch for the code below, which words the line by the role and process in the
    // lock file's record.
    case DoctorEnvironment::Lock::Holder::ThisUser:
        break;
    }
    // A pid of 0 means that the record gave none, and the part is dropped. It carries its own
    // leading blank, so pid 4321 gives "agent (process 4321): commands ..." and no pid gives
    // "agent: commands ...".
    const QString process = lock.pid > 0 ? QStringLiteral(" (process %1)").arg(lock.pid) : QString();
    if (lock.role == QLatin1String("agent")) {
        // The `kill` hint is added only with a known pid; without one, the systemctl command
        // stands alone.
        return {Level::Ok, check,
                QStringLiteral("held by the background agent%1: commands hand their work to it; stop it with "
                               "`systemctl --user stop pinkeys-agent.service`%2")
                    .arg(process, lock.pid > 0 ? QStringLiteral(" or `kill %1`").arg(lock.pid) : QString())};
    }
    if (lock.role == QLatin1String("window"))
        return {Level::Ok, check,
                QStringLiteral("held by the pinkeys window%1: commands hand their work to it").arg(process)};
    // Covers an empty or unfamiliar role: the lock is known to be held by this user even when the
    // record does not say by what.
    return {Level::Ok, check,
            QStringLiteral("held by pinkeys%1: commands hand their work to it").arg(process)};
}

// Sorts the sockets into live and stale ones and reports both in one line. Live simulators alone
// are OK; a single stale socket turns the whole line into a warning, whatever else is alive.
DoctorLine SimulatorCheck(const DoctorEnvironment& environment) {
    const QString check = QStringLiteral("simulators");
    QStringList alive;
    QStringList stale;
    for (const auto& simulator : environment.simulators)
        (simulator.alive ? alive : stale) << simulator.socket;
    if (alive.isEmpty() && stale.isEmpty())
        return {Level::Ok, check, QStringLiteral("no simulator sockets")};
    QString text;
    if (!alive.isEmpty()) {
        text = Plural(alive.size(), "simulated device", "simulated devices") +
               QStringLiteral(" (pinkeys --devsim lists them): ") + alive.join(QStringLiteral(", "));
    }
    if (stale.isEmpty())
        return {Level::Ok, check, text};
    // The separator is needed only after a live part. One live and two stale sockets give "1
    // simulated device (...): a; 2 sockets left by simulators that ended: b, c. Fix: remove them".
    if (!text.isEmpty())
        text += QStringLiteral("; ");
    text += QStringLiteral("%1 left by simulators that ended: %2. Fix: remove %3")
                .arg(Plural(stale.size(), "socket", "sockets"), stale.join(QStringLiteral(", ")),
                     stale.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    return {Level::Warn, check, text};
}

} // namespace

// Keep the order when adding a check: NodeAccessCheck sends the reader to the udev rule and seat
// lines above it, and InputCheck to the session and XTest lines.
std::vector<DoctorLine> DoctorChecks(const DoctorEnvironment& environment) {
    std::vector<DoctorLine> lines{DeviceCheck(environment), UdevRuleCheck(environment),
                                  SeatCheck(environment)};
    // Without a device there is no node to judge, and DeviceCheck has already reported that.
    if (!environment.devices.empty())
        lines.push_back(NodeAccessCheck(environment));
    lines.push_back(SessionCheck(environment));
    lines.push_back(XTestCheck(environment));
    lines.push_back(InputCheck(environment));
    lines.push_back(HotKeyCheck(environment));
    lines.push_back(TrayCheck(environment));
    lines.push_back(LockCheck(environment));
    lines.push_back(SimulatorCheck(environment));
    return lines;
}

// Padding does not cut, so a check name of 13 or more characters would run into the text or shift
// it. With shorter names the text starts after 19 characters: "WARN" gets 2 blanks and "seat" 9.
QString FormatDoctorLine(const DoctorLine& line) {
    const char* level = line.level == Level::Ok ? "OK" : line.level == Level::Warn ? "WARN" : "FAIL";
    return QString::fromLatin1(level).leftJustified(6) + line.check.leftJustified(13) + line.text;
}

// Warnings do not count, so a report of OK and WARN lines gives 0, and so does an empty one.
int DoctorExitCode(const std::vector<DoctorLine>& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const DoctorLine& line) { return line.level == Level::Fail; })
               ? 1
               : 0;
}

} // namespace pinkeys
