/*
 * Turns virtual keys, characters and pointer positions into XTest events. A character is looked up
 * in the cached layout by find; when no key types it, bindSpareKey puts it on an unused key code.
 * characterDown records the pressed keys in held_, and characterUp releases them from there. A
 * released spare key stays bound for a grace period, and later key calls clear it through
 * restoreSpareKeys. The set of bound key codes is shared by the injectors of the process, behind a
 * mutex.
 */
#include "platform/linux/x11/XTestInputInjector.h"

#include "platform/linux/x11/VirtualKeyKeysyms.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace pinkeys {
namespace {

// The key codes that the injectors of this process have bound to characters: runs at the same time
// each take free ones of their own, and none takes another's for a key of the layout.
class BoundKeycodes {
public:
    static BoundKeycodes& instance() {
        static BoundKeycodes bound;
        return bound;
    }
    // Returns a copy, so that the caller can search it without holding the lock.
    std::vector<unsigned> all() {
        std::lock_guard lock(mutex_);
        return keycodes_;
    }
    // Takes a free key code of the layout; 0 when none is left.
    unsigned take(const KeyboardLayout& layout) {
        // Search and entry share one lock, so two threads cannot be given the same key code.
        std::lock_guard lock(mutex_);
        const unsigned keycode = FreeKeycode(layout, keycodes_);
        if (keycode)
            keycodes_.push_back(keycode);
        return keycode;
    }
    // Reserves nothing: another injector may take the key code before the caller does.
    bool hasFree(const KeyboardLayout& layout) {
        std::lock_guard lock(mutex_);
        return FreeKeycode(layout, keycodes_) != 0;
    }
    void giveBack(unsigned keycode) {
        std::lock_guard lock(mutex_);
        std::erase(keycodes_, keycode);
    }

private:
    std::mutex mutex_;
    std::vector<unsigned> keycodes_;
};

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
    // The server tells of a changed keymap or group; only then is the layout read again.
    int opcode = 0, xkbEventBase = -1, xkbErrorBase = 0, xkbMajor = XkbMajorVersion,
        xkbMinor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &xkbEventBase, &xkbErrorBase, &xkbMajor, &xkbMinor)) {
        constexpr unsigned long maps = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display, XkbUseCoreKbd, maps, maps);
        // State events are narrowed to group changes; otherwise each pressed Shift would send one.
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
    } else {
        // Tells readNotifications to expect no XKB events, which leaves the core MappingNotify.
        xkbEventBase = -1;
    }
    return std::unique_ptr<XTestInputInjector>(
        new XTestInputInjector(display, PrimaryMonitorOrigin(display), xkbEventBase));
}

XTestInputInjector::XTestInputInjector(Display* display, QPoint origin, int xkbEventBase)
    : display_(display), origin_(origin), xkbEventBase_(xkbEventBase) {}

// Held characters are released first: no key of theirs stays down on the server, and
// restoreSpareKeys skips a spare key that is still down.
XTestInputInjector::~XTestInputInjector() {
    while (!held_.empty())
        characterUp(held_.back().character);
    restoreSpareKeys(true);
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
    restoreSpareKeys(false);
    // Bits above the low byte are dropped: 0x141 is handled as 0x41. A key without a keysym or key
    // code is ignored.
    const unsigned long keysym = KeysymOfVirtualKey(virtualKey & 0xFF);
    const unsigned keycode = keysym ? KeycodeOfKeysym(layout(), keysym) : 0;
    if (keycode == 0)
        return;
    fakeKey(keycode, down);
    XFlush(display_);
}

// Tells whether a character can be typed, without binding anything yet; -1 when it cannot.
int XTestInputInjector::keyForCharacter(char32_t character) {
    restoreSpareKeys(false);
    const std::optional<CharacterKey> found = find(character);
    if (!found)
        return -1;
    // Key code 0 means that no key types the character. It then needs a spare key: one bound to it
    // already, one of ours that is up, or a free one.
    if (found->keycode == 0) {
        const bool bound = std::any_of(spareKeys_.begin(), spareKeys_.end(),
                                       [&](const SpareKey& spare) { return spare.keysym == found->keysym; });
        const bool reusable = std::any_of(spareKeys_.begin(), spareKeys_.end(),
                                          [](const SpareKey& spare) { return !spare.down; });
        if (!bound && !reusable && !BoundKeycodes::instance().hasFree(layout_))
            return -1;
    }
    return found->code;
}

void XTestInputInjector::characterDown(char32_t character) {
    restoreSpareKeys(false);
    const std::optional<CharacterKey> found = find(character);
    if (!found)
        return;
    HeldCharacter held;
    held.character = character;
    if (found->shift)
        held.keycodes.push_back(layout_.shiftKeycode);
    if (found->level3)
        held.keycodes.push_back(layout_.level3Keycode);
    unsigned keycode = found->keycode;
    // The binding comes before the first press: when no key code is left, nothing is down yet that
    // would have to be released.
    if (keycode == 0) {
        keycode = bindSpareKey(found->keysym);
        if (keycode == 0)
            return;
        held.spareKeycode = keycode;
    }
    held.keycodes.push_back(keycode);
    // Shift and the level 3 key stand before the character's key in the list, so they are down
    // when it is pressed.
    for (const unsigned pressed : held.keycodes)
        fakeKey(pressed, true);
    XFlush(display_);
    held_.push_back(std::move(held));
}

// Releases the latest press of the character, the key before its modifiers; a character not held
// is ignored.
void XTestInputInjector::characterUp(char32_t character) {
    const auto it = std::find_if(held_.rbegin(), held_.rend(), [character](const HeldCharacter& held) {
        return held.character == character;
    });
    if (it == held_.rend())
        return;
    for (auto keycode = it->keycodes.rbegin(); keycode != it->keycodes.rend(); ++keycode)
        fakeKey(*keycode, false);
    XFlush(display_);
    // spareKeycode is 0 for a character with a key of its own and then matches nothing, as no
    // spare key is stored with key code 0.
    for (SpareKey& spare : spareKeys_) {
        if (spare.keycode == it->spareKeycode) {
            spare.down = false;
            spare.released = Clock::now();
        }
    }
    // The base of a reverse iterator lies one element behind it, hence the step before the
    // conversion.
    held_.erase(std::next(it).base());
}

void XTestInputInjector::movePointer(int x, int y) {
    // With the primary monitor at (1920, 0), position (10, 20) becomes (1930, 20).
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

// Takes in pending notifications before the cached layout is used. The reference stays on layout_,
// which a later call may overwrite.
const KeyboardLayout& XTestInputInjector::layout() {
    readNotifications();
    if (layoutStale_) {
        layout_ = KeyboardLayout::read(display_);
        layoutStale_ = false;
    }
    return layout_;
}

void XTestInputInjector::readNotifications() {
    // Reads what has arrived, without a round trip.
    while (XPending(display_) > 0) {
        XkbEvent event;
        XNextEvent(display_, &event.core);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.core.xmapping);
            layoutStale_ = true;
        } else if (xkbEventBase_ >= 0 && event.type == xkbEventBase_) {
            // XKB events share one event type and differ in xkb_type. A state event counts only
            // when its group is not the one the layout was read with.
            if (event.any.xkb_type != XkbStateNotify ||
                static_cast<unsigned>(event.state.group) != layout_.group)
                layoutStale_ = true;
        }
    }
}

std::optional<CharacterKey> XTestInputInjector::find(char32_t character) {
    const KeyboardLayout& current = layout();
    // Key codes bound to characters are no keys of the layout, whichever injector bound them.
    return FindCharacterKey(current, character, BoundKeycodes::instance().all());
}

unsigned XTestInputInjector::bindSpareKey(unsigned long keysym) {
    for (SpareKey& spare : spareKeys_) {
        if (spare.keysym == keysym) {
            // Marking it down also keeps restoreSpareKeys from clearing a key reused within its
            // grace period.
            spare.down = true;
            return spare.keycode;
        }
    }
    unsigned keycode = BoundKeycodes::instance().take(layout());
    if (keycode == 0) {
        // All taken: the one of ours let go of longest ago gets the new character.
        auto oldest = spareKeys_.end();
        for (auto spare = spareKeys_.begin(); spare != spareKeys_.end(); ++spare) {
            if (!spare->down && (oldest == spareKeys_.end() || spare->released < oldest->released))
                oldest = spare;
        }
        if (oldest == spareKeys_.end())
            return 0;
        // The key code stays entered in BoundKeycodes, since only its character changes.
        keycode = oldest->keycode;
        spareKeys_.erase(oldest);
    }
    // The same symbol on both levels, so a held Shift does not alter the character.
    KeySym symbols[2] = {keysym, keysym};
    // Requests of one connection are handled in order, so the new symbol is in place before the
    // press that follows.
    XChangeKeyboardMapping(display_, static_cast<int>(keycode), 2, symbols, 1);
    spareKeys_.push_back({keycode, keysym, true, {}});
    return keycode;
}

void XTestInputInjector::restoreSpareKeys(bool all) {
    if (spareKeys_.empty())
        return;
    const Clock::time_point now = Clock::now();
    std::vector<unsigned> restored;
    std::erase_if(spareKeys_, [&](const SpareKey& spare) {
        if (spare.down || (!all && now - spare.released < SpareKeyGrace))
            return false;
        // Returns at once for a key whose grace is over. The waits overlap, so the total ends 50
        // ms after the last release.
        if (all)
            std::this_thread::sleep_until(spare.released + SpareKeyGrace);
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(display_, static_cast<int>(spare.keycode), 1, &none, 1);
        restored.push_back(spare.keycode);
        return true;
    });
    if (restored.empty())
        return;
    // Another run may bind the key code as soon as it is given back: the server has restored it first.
    XSync(display_, False);
    for (const unsigned keycode : restored)
        BoundKeycodes::instance().giveBack(keycode);
}

void XTestInputInjector::fakeKey(unsigned keycode, bool down) {
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

QPoint PrimaryMonitorOrigin(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Monitors need RandR 1.5: that gives 105 and passes, while 1.4 gives 104 and returns (0, 0).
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

} // namespace pinkeys
