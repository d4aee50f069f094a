/*
 * Opens a bare X window, gives it the keyboard focus and turns the key and button events sent to
 * it into a list of records. The constructor maps the window and waits for the server to confirm
 * it before it sets the focus; without a display or that confirmation ready_ stays false. From
 * then on events are taken in only inside waitFor(), which calls read() until enough are recorded,
 * so events() and typed() show the state of the last wait. A caller checks ready() first, as
 * waitFor() uses the connection without testing it.
 */
#include "X11InputRecorder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

namespace pinkeys {

X11InputRecorder::X11InputRecorder(int x, int y, int width, int height) {
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    attributes.event_mask =
        KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    attributes.background_pixel = WhitePixel(display_, screen);
    // No window manager places it: it lies where it is put.
    attributes.override_redirect = True;
    window_ = XCreateWindow(display_, RootWindow(display_, screen), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWEventMask | CWBackPixel | CWOverrideRedirect, &attributes);
    XMapRaised(display_, window_);
    XFlush(display_);
    // At most 200 rounds of up to 10 ms, so about 2 s. MapNotify may be found here or be taken off
    // the queue by read(), which then sets ready_ itself.
    for (int i = 0; i < 200 && !ready_; ++i) {
        XEvent event;
        if (XCheckTypedWindowEvent(display_, window_, MapNotify, &event))
            ready_ = true;
        else
            read(10);
    }
    if (ready_) {
        // Only after MapNotify: the server answers a focus request for a window that is not
        // viewable with an error.
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        // Reads the keyboard map now, as a running program has: keys bound later reach it only as
        // mapping changes, which read() applies in the order the server sent them.
        XKeysymToKeycode(display_, XK_space);
        // Returns once the server has handled the focus request, so keys sent after the
        // constructor go to this window.
        XSync(display_, False);
    }
}

X11InputRecorder::~X11InputRecorder() {
    if (!display_)
        return;
    if (window_)
        XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

const std::vector<X11InputRecorder::Event>& X11InputRecorder::waitFor(std::size_t count, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The time left is worked out anew in each round, because read() returns early for any event,
    // even one it does not record. More than count events may come back, as read() empties the
    // queue.
    while (events_.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        read(static_cast<int>(left.count()));
    }
    return events_;
}

std::string X11InputRecorder::typed() const {
    std::string text;
    for (const Event& event : events_) {
        if (event.type == Event::Type::KeyDown)
            text += event.text;
    }
    return text;
}

void X11InputRecorder::read(int timeoutMs) {
    // Events Xlib has already fetched would not make the socket readable, so the queue is looked
    // at before poll(). XPending() also sends out waiting requests.
    if (XPending(display_) == 0) {
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, timeoutMs);
    }
    while (XPending(display_) > 0) {
        XEvent xevent;
        XNextEvent(display_, &xevent);
        const auto now = std::chrono::steady_clock::now();
        Event event{};
        event.received = now;
        switch (xevent.type) {
        case KeyPress:
        case KeyRelease: {
            event.type = xevent.type == KeyPress ? Event::Type::KeyDown : Event::Type::KeyUp;
            char buffer[16] = {};
            KeySym keysym = 0;
            const int length = XLookupString(&xevent.xkey, buffer, sizeof buffer, &keysym, nullptr);
            event.keysym = keysym;
            // XLookupString() does not end the text with a null, so its length decides; a key such
            // as Shift gives 0 and an empty text.
            event.text.assign(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
            event.state = xevent.xkey.state;
            event.serverTime = xevent.xkey.time;
            break;
        }
        case ButtonPress:
        case ButtonRelease:
            event.type = xevent.type == ButtonPress ? Event::Type::ButtonDown : Event::Type::ButtonUp;
            event.button = xevent.xbutton.button;
            event.x = xevent.xbutton.x;
            event.y = xevent.xbutton.y;
            event.state = xevent.xbutton.state;
            event.serverTime = xevent.xbutton.time;
            break;
        case MapNotify:
            ready_ = ready_ || xevent.xmap.window == window_;
            // Leaves the switch and skips the push_back() below, so only key and button events are
            // recorded.
            continue;
        case MappingNotify:
            XRefreshKeyboardMapping(&xevent.xmapping);
            continue;
        default:
            continue;
        }
        events_.push_back(event);
    }
}

} // namespace pinkeys
