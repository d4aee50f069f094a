#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pinkeys {

// The ways the tool injects keys and clicks into the desktop.
enum class InputBackend {
    // XTest on the X server: every window of an X11 session, only X11 (XWayland) windows of a Wayland one.
    XTest,
    // A virtual keyboard and pointer through /dev/uinput: every window of any session.
    Uinput,
    // The virtual keyboard and pointer protocols of wlroots compositors.
    Wlroots,
    // The RemoteDesktop portal.
    Portal,
};

// What the session tells about itself at the tool's start.
struct SessionEnvironment {
    QString sessionType;    // XDG_SESSION_TYPE
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString currentDesktop; // XDG_CURRENT_DESKTOP
    QString x11Display;     // DISPLAY
    // /dev/uinput could be opened for writing; else why not.
    bool uinputOpens = false;
    QString uinputError;
    // The desktop portal offers a remote desktop session with keyboard and pointer (asked in Wayland
    // sessions only).
    bool portalRemoteDesktop = false;
    // The interfaces the compositor of WAYLAND_DISPLAY advertises; empty when there is none to ask.
    QStringList waylandGlobals;
};

// The compositor offers the virtual keyboard and pointer protocols of wlroots compositors.
bool OffersWlrootsInput(const SessionEnvironment& session);

// The backend chosen, the line the tool logs about it once, and what a better choice would need
// (empty when the choice is the best this build has for the session).
struct InputBackendChoice {
    InputBackend backend = InputBackend::XTest;
    QString logLine;
    QString better;
    bool operator==(const InputBackendChoice&) const = default;
};

// The backend for the session: a forced one when it can be used; else in a Wayland session (by
// XDG_SESSION_TYPE, or WAYLAND_DISPLAY where the type says nothing) the compositor's virtual keyboard and
// pointer where it offers them (no extra rights, and the compositor takes the layout the tool types
// with), else uinput when /dev/uinput opens (the user allowed it, and it asks nothing at start), then the
// portal's remote desktop where the desktop offers it, otherwise XTest, which then reaches X11 windows
// only. A forced wlroots that cannot be used is refused in the log line and the session's choice taken.
// Only implemented backends are chosen. Pure.
InputBackendChoice ChooseInputBackend(const SessionEnvironment& session, std::optional<InputBackend> forced);

// Whether the session is a Wayland one: by XDG_SESSION_TYPE, or WAYLAND_DISPLAY where the type says
// nothing. Pure.
bool WaylandSessionOf(const SessionEnvironment& session);

// "xtest", "uinput", "wlroots", "portal".
QString InputBackendName(InputBackend backend);
std::optional<InputBackend> InputBackendFromName(const QString& name);
// Whether this build has the backend.
bool IsImplemented(InputBackend backend);
// The backend the value of --input-backend names; none, with the message for the user in `error`,
// when the name is no backend or this build lacks it.
std::optional<InputBackend> ParseInputBackendOption(const QString& name, QString* error);

// Reads the variables, tries to open /dev/uinput (which makes no device), where WAYLAND_DISPLAY is set
// asks the compositor for its interfaces (at most half a second) and, in a Wayland session, asks the
// desktop portal on the session bus what it offers. Any thread.
SessionEnvironment GatherSessionEnvironment();

} // namespace pinkeys
