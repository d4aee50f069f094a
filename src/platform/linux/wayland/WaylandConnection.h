#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

struct wl_display;

namespace pinkeys {

// A connection of the tool's own to the compositor of WAYLAND_DISPLAY (a socket name in XDG_RUNTIME_DIR
// or an absolute path; wayland-0 when unset), made through the socket itself: never through
// WAYLAND_SOCKET, which belongs to the toolkit's connection. Null with `error` set when it cannot be
// made. wl_display_disconnect ends it.
wl_display* ConnectToCompositor(QString* error);

// Sends what is queued and handles the compositor's events until it has answered everything sent
// before; false when that took longer than `timeout` or the connection failed.
bool RoundtripWithin(wl_display* display, std::chrono::milliseconds timeout);

// The interfaces the compositor advertises (wl_seat, zwp_virtual_keyboard_manager_v1, ...), asked on a
// connection of its own that is closed again; empty with `error` set when the compositor cannot be asked
// within `timeout`. Any thread.
QStringList ProbeWaylandGlobals(std::chrono::milliseconds timeout, QString* error);

// The keymap the compositor hands its clients for the keyboard of its first seat (XKB text), asked on a
// connection of its own that is closed again; empty with `error` set when the compositor has no keyboard
// or cannot be asked within `timeout`. Any thread.
QByteArray CompositorKeymap(std::chrono::milliseconds timeout, QString* error);

} // namespace pinkeys
