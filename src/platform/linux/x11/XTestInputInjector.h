#pragma once

#include "platform/InputInjector.h"
#include "platform/linux/x11/CharacterKey.h"
#include "platform/linux/x11/KeyboardLayout.h"

#include <QPoint>

#include <chrono>
#include <memory>
#include <vector>

struct _XDisplay;

namespace pinkeys {

// The top left corner of the primary monitor on the root window; (0, 0) when the server marks no
// monitor as primary or lacks RandR 1.5.
QPoint PrimaryMonitorOrigin(_XDisplay* display);

// Input through the XTest extension on a display connection of its own (the display named by
// $DISPLAY), so that each script run's thread talks to the X server on its own connection. Keys are
// found in the server's current keyboard layout on every level (Shift, AltGr, both); a character no
// key types is typed through a key code without symbols, bound to it for the press and given back once
// the focused window had time to read the press (SpareKeyGrace after its release, at the latest when the
// injector goes). Each event is flushed at once, without a round trip. Pointer positions are desktop
// pixels: the primary monitor's origin on the root window is added. Made and used on one thread.
class XTestInputInjector : public InputInjector {
public:
    // How long a bound key code keeps its character after the key was let go: a window looks the key up
    // when it reads the event, and by then the binding must still hold.
    static constexpr std::chrono::milliseconds SpareKeyGrace{50};

    // Null when no display can be opened or the server lacks XTest.
    static std::unique_ptr<XTestInputInjector> open();
    ~XTestInputInjector() override;
    XTestInputInjector(const XTestInputInjector&) = delete;
    XTestInputInjector& operator=(const XTestInputInjector&) = delete;

    void keyDown(int virtualKey) override;
    void keyUp(int virtualKey) override;
    int keyForCharacter(char32_t character) override;
    void characterDown(char32_t character) override;
    void characterUp(char32_t character) override;
    void movePointer(int x, int y) override;
    void leftButtonDown() override;
    void leftButtonUp() override;

    // Where (0, 0) of the desktop lies on the root window.
    QPoint origin() const { return origin_; }

private:
    using Clock = std::chrono::steady_clock;
    // A key code without symbols that this injector has bound to a character.
    struct SpareKey {
        unsigned keycode = 0;
        unsigned long keysym = 0;
        bool down = false;
        Clock::time_point released;
    };
    // A character held down: the keys pressed for it, in order.
    struct HeldCharacter {
        char32_t character = 0;
        std::vector<unsigned> keycodes;
        unsigned spareKeycode = 0;
    };

    XTestInputInjector(_XDisplay* display, QPoint origin, int xkbEventBase);
    void key(int virtualKey, bool down);
    const KeyboardLayout& layout();
    void readNotifications();
    std::optional<CharacterKey> find(char32_t character);
    // A key code bound to `keysym`: one bound already, or a free one bound now; 0 when none is free.
    unsigned bindSpareKey(unsigned long keysym);
    // Gives back the bound key codes let go of at least SpareKeyGrace ago (all of them with `all`, after
    // waiting out the grace of the last).
    void restoreSpareKeys(bool all);
    void fakeKey(unsigned keycode, bool down);

    _XDisplay* display_;
    QPoint origin_;
    int xkbEventBase_;
    KeyboardLayout layout_;
    bool layoutStale_ = true;
    std::vector<SpareKey> spareKeys_;
    std::vector<HeldCharacter> held_;
};

} // namespace pinkeys
