#pragma once

namespace pinkeys {

// Sets the initial state in the ICCCM hints (WM_HINTS) of the X window `window` on the display named by
// $DISPLAY to normal, leaving the other hints as they are. A window that was first shown minimised
// keeps an iconic initial state, which a window manager applies again whenever the window is mapped
// anew after being hidden, also after the desktop has restored it meanwhile. Uses a connection of its
// own, closed before returning; does nothing without a display or such a window.
void SetX11InitialStateNormal(unsigned long window);

} // namespace pinkeys
