#include "platform/linux/x11/X11GlobalHotkey.h"

#include "platform/linux/x11/X11ErrorTrap.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <vector>

namespace pinkeys {
namespace {

// The modifier bit that Num_Lock sets in this server's keymap; 0 when it sets none.
unsigned NumLockMask(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return 0;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

} // namespace

X11GlobalHotkey::X11GlobalHotkey(QObject* parent) : GlobalHotkey(parent) {}

X11GlobalHotkey::~X11GlobalHotkey() {
    unregisterKey(HotKey::F9);
    unregisterKey(HotKey::Pause);
    delete notifier_;
    if (display_)
        XCloseDisplay(display_);
}

bool X11GlobalHotkey::registerKey(HotKey key) {
    Grab& state = grabOf(key);
    if (state.registered)
        return true;
    if (!display_) {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return false;
        notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &X11GlobalHotkey::readEvents);
    }
    state.keycode = XKeysymToKeycode(display_, key == HotKey::F9 ? XK_F9 : XK_Pause);
    if (state.keycode == 0)
        return false;
    numLockMask_ = NumLockMask(display_);

    X11ErrorTrap trap(display_);
    grab(key, true);
    if (trap.sync() != Success) {
        // Another client holds the key in at least one of the combinations.
        grab(key, false);
        trap.sync();
        readEvents();
        return false;
    }
    state.registered = true;
    // The sync may have queued events without the socket becoming readable again.
    readEvents();
    return true;
}

void X11GlobalHotkey::unregisterKey(HotKey key) {
    Grab& state = grabOf(key);
    if (!state.registered || !display_)
        return;
    grab(key, false);
    XFlush(display_);
    state.registered = false;
}

void X11GlobalHotkey::grab(HotKey key, bool on) {
    const Window root = DefaultRootWindow(display_);
    const int keycode = static_cast<int>(grabOf(key).keycode);
    // F9 counts without modifiers only, whatever the lock keys; the emergency stop counts whatever is
    // held, a run's own Shift included.
    std::vector<unsigned> combos{AnyModifier};
    if (key == HotKey::F9)
        combos = {0, numLockMask_, LockMask, numLockMask_ | LockMask};
    for (unsigned modifiers : combos) {
        if (on)
            XGrabKey(display_, keycode, modifiers, root, False, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(display_, keycode, modifiers, root);
    }
}

void X11GlobalHotkey::readEvents() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != KeyPress)
            continue;
        if (f9_.registered && event.xkey.keycode == f9_.keycode)
            emit activated();
        else if (pause_.registered && event.xkey.keycode == pause_.keycode)
            emit pauseActivated();
    }
}

} // namespace pinkeys
