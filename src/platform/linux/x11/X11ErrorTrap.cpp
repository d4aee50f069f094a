/*
 * Records X errors through a temporary Xlib handler, which takes no user data, so Record and the
 * trap share file-level variables.
 */
#include "platform/linux/x11/X11ErrorTrap.h"

namespace pinkeys {
namespace {

Display* g_display = nullptr;
XErrorHandler g_previous = nullptr;
int g_firstError = Success;

int Record(Display* display, XErrorEvent* error) {
    if (display != g_display)
        return g_previous ? g_previous(display, error) : 0;
    if (g_firstError == Success)
        g_firstError = error->error_code;
    return 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
    // Errors arrive late; syncing first leaves those of earlier requests to the old handler.
    XSync(display_, False);
    g_display = display_;
    g_firstError = Success;
    previous_ = XSetErrorHandler(Record);
    g_previous = previous_;
}

X11ErrorTrap::~X11ErrorTrap() {
    // Brings in the last errors while Record is still installed.
    XSync(display_, False);
    XSetErrorHandler(previous_);
    g_display = nullptr;
    g_previous = nullptr;
}

int X11ErrorTrap::sync() {
    XSync(display_, False);
    const int error = g_firstError;
    g_firstError = Success;
    return error;
}

} // namespace pinkeys
