#pragma once

#include <X11/Xlib.h>

namespace pinkeys {

// While it lives, X protocol errors on `display` are recorded instead of ending the process (Xlib's
// default handler exits). Errors of other connections go to the handler that was installed before.
// GUI thread only; traps do not nest.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to handle every request sent so far, then returns the first error code seen
    // since the trap was set or last cleared (Success for none), and clears it.
    int sync();

private:
    Display* display_;
    XErrorHandler previous_;
};

} // namespace pinkeys
