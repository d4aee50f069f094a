/*
 * Searches the top-level windows for the first one with the wanted title and sends the window
 * manager a request to activate it. The candidates come from the window manager's own list, or
 * from the root's children when that list is missing or empty. The whole search runs on one
 * private connection with an error trap on it; the trap is declared after the connection, so it
 * goes first.
 */
#include "platform/linux/x11/X11WindowActivation.h"

#include "platform/linux/x11/X11ErrorTrap.h"

#include <QByteArray>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

namespace pinkeys {
namespace {

// A unique_ptr calls its deleter only for a non-null pointer, so a failed XOpenDisplay needs no
// check here.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The windows the window manager lists as clients; without a window manager, the root's children.
std::vector<Window> TopLevelWindows(Display* display) {
    const Window root = DefaultRootWindow(display);
    std::vector<Window> windows;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    // The length counts 32-bit units, so at most 65536 windows are read.
    if (XGetWindowProperty(display, root, clientList, 0, 1 << 16, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count > 0) {
        // Format-32 properties come back as an array of long.
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        windows.assign(ids, ids + count);
    }
    // Xlib can hand out a buffer even for a property rejected above, such as an empty one.
    if (data)
        XFree(data);
    if (!windows.empty())
        return windows;

    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int childCount = 0;
    // The children come bottom to top, so of two equal titles the lower window is found first.
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &childCount) && children) {
        windows.assign(children, children + childCount);
        XFree(children);
    }
    return windows;
}

// Reads _NET_WM_NAME first and falls back to WM_NAME, whose encoding Xlib converts to UTF-8. Empty
// when the window has neither.
QString WindowTitle(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    if (XGetWindowProperty(display, window, netWmName, 0, 4096, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == utf8 && format == 8) {
        QString title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        XFree(data);
        return title;
    }
    if (data)
        XFree(data);

    XTextProperty property{};
    if (!XGetWMName(display, window, &property) || !property.value)
        return {};
    QString title;
    char** list = nullptr;
    int listCount = 0;
    // A positive result counts characters that could not be converted; only negative values are
    // failures.
    if (Xutf8TextPropertyToTextList(display, &property, &list, &listCount) >= Success && list &&
        listCount > 0) {
        title = QString::fromUtf8(list[0]);
    }
    if (list)
        XFreeStringList(list);
    XFree(property.value);
    return title;
}

void Activate(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // source: an application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Mapping an iconic window asks for its normal state back (ICCCM 4.1.4).
    XMapRaised(display, window);
    // Waits for the server, so that errors of these requests arrive while the caller's trap still
    // stands.
    XSync(display, False);
}

} // namespace

bool ActivateX11WindowTitled(const QString& title) {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    // A window may go away while it is looked at; that error must not end the program.
    X11ErrorTrap trap(display.get());
    for (Window window : TopLevelWindows(display.get())) {
        if (WindowTitle(display.get(), window) == title) {
            Activate(display.get(), window);
            return true;
        }
    }
    return false;
}

} // namespace pinkeys
