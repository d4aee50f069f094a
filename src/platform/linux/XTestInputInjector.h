#pragma once

#include "platform/InputInjector.h"

#include <QPoint>

#include <memory>
#include <vector>

struct _XDisplay;

namespace pinkeys {

// Input through the XTest extension on a display connection of its own (the display named by
// $DISPLAY), so that each script run's thread talks to the X server on its own connection. Keys are
// found in the server's current keymap; each event is flushed at once, without a round trip. Pointer
// positions are desktop pixels: the primary monitor's origin on the root window is added. Made and used
// on one thread.
class XTestInputInjector : public InputInjector {
public:
    // Null when no display can be opened or the server lacks XTest.
    static std::unique_ptr<XTestInputInjector> open();
    ~XTestInputInjector() override;
    XTestInputInjector(const XTestInputInjector&) = delete;
    XTestInputInjector& operator=(const XTestInputInjector&) = delete;

    void keyDown(int virtualKey) override;
    void keyUp(int virtualKey) override;
    int keyForCharacter(char32_t character) override;
    void movePointer(int x, int y) override;
    void leftButtonDown() override;
    void leftButtonUp() override;

    // Where (0, 0) of the desktop lies on the root window.
    QPoint origin() const { return origin_; }

private:
    XTestInputInjector(_XDisplay* display, QPoint origin);
    void key(int virtualKey, bool down);
    // The keycode whose first (0) or second (1, with Shift) keysym is `keysym`, the first column
    // preferred; 0 when none.
    unsigned keycodeOf(unsigned long keysym, int* level);
    void refreshKeymap();

    _XDisplay* display_;
    QPoint origin_;
    int minKeycode_ = 0;
    int keysymsPerKeycode_ = 0;
    std::vector<unsigned long> keymap_;
};

} // namespace pinkeys
