#pragma once

#include <string>

struct _XDisplay;

namespace pinkeys {

// Loads a keyboard layout ("us", "de", "fr", ...) into the X server of $DISPLAY while it lives, and the
// US layout again at its end. The server compiles the layout from its XKB data (xkb-data, xkbcomp).
// It keeps a connection of its own open: an X server that loses its last client resets to its default
// keymap, which is why a layout set by a short-lived client (setxkbmap from a shell) can seem to do
// nothing. For tests; one thread.
class X11KeyboardLayout {
public:
    explicit X11KeyboardLayout(const std::string& layout);
    ~X11KeyboardLayout();
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

    // The server uses the layout now (it reports the layout's symbols as its keymap's).
    bool loaded() const { return loaded_; }
    // The symbols the server's keymap names, such as "pc+de+inet(evdev)".
    std::string symbols() const;

private:
    bool load(const std::string& layout);

    _XDisplay* display_ = nullptr;
    bool loaded_ = false;
};

} // namespace pinkeys
