#pragma once

#include <chrono>
#include <string>
#include <vector>

struct _XDisplay;

namespace pinkeys {

// A small X client window that records the key and button events it receives, as an application on
// the desktop would get them. It has its own connection to $DISPLAY, sits at a fixed place of the root
// window and takes the keyboard focus when shown (on a server without a window manager). For tests and
// benchmarks; one thread.
class X11InputRecorder {
public:
    struct Event {
        enum class Type { KeyDown, KeyUp, ButtonDown, ButtonUp };
        Type type;
        unsigned long keysym = 0; // as the window's keymap and modifier state give it
        std::string text;         // what the key typed
        unsigned state = 0;       // modifier state before the event
        unsigned button = 0;
        int x = 0, y = 0; // pointer position in the window
        unsigned long serverTime = 0;
        std::chrono::steady_clock::time_point received;
    };

    X11InputRecorder(int x, int y, int width, int height);
    ~X11InputRecorder();
    X11InputRecorder(const X11InputRecorder&) = delete;
    X11InputRecorder& operator=(const X11InputRecorder&) = delete;

    // The window is shown and has the focus.
    bool ready() const { return ready_; }
    // Reads events until at least `count` have been recorded or the time is up; all recorded so far.
    const std::vector<Event>& waitFor(std::size_t count, int timeoutMs);
    const std::vector<Event>& events() const { return events_; }
    // The text of the key presses so far.
    std::string typed() const;
    void clear() { events_.clear(); }

private:
    void read(int timeoutMs);

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    bool ready_ = false;
    std::vector<Event> events_;
};

} // namespace pinkeys
