#pragma once

#include <QString>

#include <vector>

namespace pinkeys {

// What `pinkeys doctor` looks at, gathered once (GatherDoctorEnvironment); the checks are a pure
// function of it, so that a test can describe any machine.
struct DoctorEnvironment {
    struct Device {
        // /dev/hidrawN
        QString node;
        QString serial;
        // The node may be opened for reading and writing.
        bool access = false;
    };
    // The hidraw nodes of the tool's device (5131:2019), in node order.
    std::vector<Device> devices;

    // The udev rule file that grants the seat user access, empty when none is installed.
    QString udevRule;
    // systemd-logind's state of this user: "active" (a session in the foreground of a seat), "online"
    // (logged in, not in the foreground), "lingering", "offline"; empty when logind keeps no record.
    QString seatState;

    // $XDG_SESSION_TYPE in lower case ("x11", "wayland", "tty", ...), empty when unset.
    QString sessionType;
    // $WAYLAND_DISPLAY is set.
    bool waylandDisplay = false;
    // $XDG_CURRENT_DESKTOP, for the desktop's own way of binding shortcuts.
    QString currentDesktop;
    // The desktop portal offers global shortcuts, through which the tool binds F9 and Pause.
    bool shortcutsPortal = false;
    // $DISPLAY, empty when unset.
    QString x11Display;
    // A connection to $DISPLAY could be made; what it told below.
    bool x11Reachable = false;
    bool xtest = false;
    // How script runs inject keys and clicks, as the tool chooses it for this session: "xtest",
    // "uinput", ... (InputBackendName); and whether /dev/uinput opens for writing, else why not.
    QString inputBackend;
    bool uinputOpens = false;
    QString uinputError;
    // The XEmbed system tray selection (_NET_SYSTEM_TRAY_S<screen>) has an owner.
    bool xembedTray = false;
    // A D-Bus session bus was reached, and org.kde.StatusNotifierWatcher is a name on it.
    bool sessionBus = false;
    bool statusNotifierWatcher = false;

    struct Lock {
        enum class Holder {
            Nobody,
            // A process of this user: the window or the agent.
            ThisUser,
            // A process of another user holds the instance name (it cannot be ours).
            OtherUser,
        };
        Holder holder = Holder::Nobody;
        // From the lock file's record, when it has one: the process and what it is ("window", "agent").
        qint64 pid = 0;
        QString role;
    };
    Lock lock;

    struct Simulator {
        QString socket;
        // A simulator took a connection on it; a socket nobody listens on was left by one that ended.
        bool alive = false;
    };
    // The sockets in the simulator folder.
    std::vector<Simulator> simulators;
};

enum class CheckLevel { Ok, Warn, Fail };

// One line of the report: the check, what was found and, unless it is OK, what to do about it.
struct DoctorLine {
    CheckLevel level = CheckLevel::Ok;
    QString check;
    QString text;

    bool operator==(const DoctorLine&) const = default;
};

// The checks, in the order they are printed: device, udev rule, seat, node access (only with a device),
// session, XTest, input, hot keys, tray, instance lock, simulators.
std::vector<DoctorLine> DoctorChecks(const DoctorEnvironment& environment);

// "OK    device       text": the level padded to 6 columns, the check to 13.
QString FormatDoctorLine(const DoctorLine& line);

// 1 when any check failed, else 0.
int DoctorExitCode(const std::vector<DoctorLine>& lines);

} // namespace pinkeys
