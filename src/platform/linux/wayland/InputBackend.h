#pragma once

#include <QString>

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
};

// The backend chosen, the line the tool logs about it once, and what a better choice would need
// (empty when the choice is the best this build has for the session).
struct InputBackendChoice {
    InputBackend backend = InputBackend::XTest;
    QString logLine;
    QString better;
    bool operator==(const InputBackendChoice&) const = default;
};

// The backend for the session: a forced one when it can be used; else in a Wayland session (by
// XDG_SESSION_TYPE, or WAYLAND_DISPLAY where the type says nothing) uinput when /dev/uinput opens (the
// user allowed it, and it asks nothing at start), then the portal's remote desktop where the desktop
// offers it, otherwise XTest, which then reaches X11 windows only. Only implemented backends are
// chosen. Pure.
InputBackendChoice ChooseInputBackend(const SessionEnvironment& session, std::optional<InputBackend> forced);

// "xtest", "uinput", "wlroots", "portal".
QString InputBackendName(InputBackend backend);
std::optional<InputBackend> InputBackendFromName(const QString& name);
// Whether this build has the backend.
bool IsImplemented(InputBackend backend);

// Reads the variables, tries to open /dev/uinput (which makes no device) and, in a Wayland session, asks
// the desktop portal on the session bus what it offers. Any thread.
SessionEnvironment GatherSessionEnvironment();

} // namespace pinkeys
