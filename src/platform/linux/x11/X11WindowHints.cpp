/*
 * Changes the initial state in a window's WM_HINTS and writes the hints back only when they carry
 * another state.
 */
#include "platform/linux/x11/X11WindowHints.h"

#include "platform/linux/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pinkeys {

void SetX11InitialStateNormal(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    {
        X11ErrorTrap trap(display);
        if (XWMHints* hints = XGetWMHints(display, window)) {
            if ((hints->flags & StateHint) && hints->initial_state != NormalState) {
                hints->initial_state = NormalState;
                XSetWMHints(display, window, hints);
            }
            XFree(hints);
        }
        // X errors arrive late, so they are collected before the trap ends and the connection
        // closes.
        trap.sync();
    }
    XCloseDisplay(display);
}

} // namespace pinkeys
