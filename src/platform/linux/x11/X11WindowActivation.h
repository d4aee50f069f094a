#pragma once

#include <QString>

namespace pinkeys {

// Finds a top-level window of the X display named by $DISPLAY whose title equals `title` and asks the
// window manager to restore, raise and activate it. Uses a connection of its own, closed before
// returning. Returns false when there is no display or no such window.
bool ActivateX11WindowTitled(const QString& title);

} // namespace pinkeys
