/*
 * Turns virtual key codes, characters and pointer positions into fake X events on a private
 * connection. open() hands out an object only once the display and XTest are there, so the other
 * methods use display_ unchecked. Key presses run from virtual key to keysym to keycode through
 * keycodeOf(); keyForCharacter() uses the same search and then goes back from the keycode to a
 * virtual key. The search works on a cached keymap, loaded at the first lookup and again after the
 * server reports a change.
 */
#include "platform/linux/XTestInputInjector.h"

#include "platform/linux/VirtualKeyKeysyms.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace pinkeys {
namespace {

// The top left corner of the primary monitor on the root window; (0, 0) when the server marks no
// monitor as primary or lacks RandR 1.5.
QPoint PrimaryOrigin(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // XRRGetMonitors() needs RandR 1.5, which this sum turns into 105; version 1.4 gives 104 and
    // ends with the origin (0, 0).
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 105)
        return {};
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    QPoint origin;
    for (int i = 0; i < count; ++i) {
        if (monitors[i].primary)
            origin = QPoint(monitors[i].x, monitors[i].y);
    }
    if (monitors)
        XRRFreeMonitors(monitors);
    return origin;
}

} // namespace

std::unique_ptr<XTestInputInjector> XTestInputInjector::open() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach. From here the object
    // owns the connection and its destructor closes it.
    return std::unique_ptr<XTestInputInjector>(new XTestInputInjector(display, PrimaryOrigin(display)));
}

XTestInputInjector::XTestInputInjector(Display* display, QPoint origin)
    : display_(display), origin_(origin) {}

XTestInputInjector::~XTestInputInjector() {
    XSync(display_, False);
    XCloseDisplay(display_);
}

void XTestInputInjector::keyDown(int virtualKey) {
    key(virtualKey, true);
}

void XTestInputInjector::keyUp(int virtualKey) {
    key(virtualKey, false);
}

void XTestInputInjector::key(int virtualKey, bool down) {
    // The mask drops the 0x100 flag that keyForCharacter() adds for the Shift level: 0x141 is
    // looked up as 0x41. Shift itself is not pressed here, so the caller has to send it as a key
    // of its own.
    const unsigned long keysym = KeysymOfVirtualKey(virtualKey & 0xFF);
    int level = 0;
    const unsigned keycode = keysym ? keycodeOf(keysym, &level) : 0;
    if (keycode == 0)
        return;
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
    XFlush(display_);
}

int XTestInputInjector::keyForCharacter(char32_t character) {
    const unsigned long keysym = KeysymOfCharacter(character);
    int level = 0;
    const unsigned keycode = keysym ? keycodeOf(keysym, &level) : 0;
    if (keycode == 0)
        return -1;
    // The key's code is the one of any of its first two keysyms that the key vocabulary knows.
    const auto* syms = &keymap_[static_cast<std::size_t>(keycode - static_cast<unsigned>(minKeycode_)) *
                                static_cast<std::size_t>(keysymsPerKeycode_)];
    // The level comes from the search above, not from the column that matches here: a key known as
    // 0x41 whose second keysym was asked for gives 0x141, whichever column named it.
    for (int column = 0; column < std::min(2, keysymsPerKeycode_); ++column) {
        if (const int code = VirtualKeyOfKeysym(syms[column]))
            return code | (level == 1 ? 0x100 : 0);
    }
    return -1;
}

void XTestInputInjector::movePointer(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x + origin_.x(), y + origin_.y(), CurrentTime);
    XFlush(display_);
}

void XTestInputInjector::leftButtonDown() {
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    XFlush(display_);
}

void XTestInputInjector::leftButtonUp() {
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    XFlush(display_);
}

unsigned XTestInputInjector::keycodeOf(unsigned long keysym, int* level) {
    // The server tells every client of a changed keymap; only then is it read again.
    XEvent event;
    bool changed = keymap_.empty();
    // Takes each waiting notice without blocking, so that several of them lead to a single reload.
    while (XCheckTypedEvent(display_, MappingNotify, &event)) {
        XRefreshKeyboardMapping(&event.xmapping);
        changed = true;
    }
    if (changed)
        refreshKeymap();
    if (keymap_.empty())
        return 0;
    const auto perKeycode = static_cast<std::size_t>(keysymsPerKeycode_);
    const std::size_t keycodes = keymap_.size() / perKeycode;
    // The whole first column is searched before the second, so a key that gives the keysym without
    // Shift wins even when a lower keycode has it with Shift.
    for (int column = 0; column < std::min(2, keysymsPerKeycode_); ++column) {
        for (std::size_t i = 0; i < keycodes; ++i) {
            unsigned long sym = keymap_[i * perKeycode + static_cast<std::size_t>(column)];
            // A letter key may list its lower-case keysym alone; the upper case is then its second.
            if (column == 1 && sym == NoSymbol && perKeycode >= 1) {
                KeySym lower = 0, upper = 0;
                XConvertCase(keymap_[i * perKeycode], &lower, &upper);
                // A key listing only "a" counts as having "A" here; a digit has no other case and
                // stays NoSymbol. Both callers rule out a zero keysym, so NoSymbol cannot match.
                sym = upper != lower ? upper : NoSymbol;
            }
            if (sym == keysym) {
                *level = column;
                return static_cast<unsigned>(minKeycode_) + static_cast<unsigned>(i);
            }
        }
    }
    return 0;
}

void XTestInputInjector::refreshKeymap() {
    int maxKeycode = 0;
    XDisplayKeycodes(display_, &minKeycode_, &maxKeycode);
    int perKeycode = 0;
    KeySym* syms = XGetKeyboardMapping(display_, static_cast<KeyCode>(minKeycode_),
                                       maxKeycode - minKeycode_ + 1, &perKeycode);
    // Emptied first, so a failed read leaves no stale keys: keycodeOf() then returns 0 and,
    // finding the keymap empty, tries to load it again at the next lookup.
    keymap_.clear();
    keysymsPerKeycode_ = 0;
    if (!syms || perKeycode <= 0) {
        if (syms)
            XFree(syms);
        return;
    }
    keysymsPerKeycode_ = perKeycode;
    keymap_.assign(syms, syms + static_cast<std::size_t>(maxKeycode - minKeycode_ + 1) *
                                    static_cast<std::size_t>(perKeycode));
    XFree(syms);
}

} // namespace pinkeys
