#pragma once

#include <functional>
#include <memory>

namespace pinkeys {

// Keyboard and pointer input injected into the desktop, as if the user typed and clicked. One object
// serves one thread: it is made on the thread that uses it (a script run's) and used there only.
class InputInjector {
public:
    virtual ~InputInjector() = default;
    // Presses or releases the key of a virtual-key code (0 to 255); a code without a key does nothing.
    virtual void keyDown(int virtualKey) = 0;
    virtual void keyUp(int virtualKey) = 0;
    // The key that types the character on the current keyboard layout: its virtual-key code, with 0x100
    // set when Shift is needed; -1 when no key types it without further modifiers.
    virtual int keyForCharacter(char32_t character) = 0;
    // Moves the pointer to a desktop pixel: (0, 0) is the top left corner of the primary screen.
    virtual void movePointer(int x, int y) = 0;
    virtual void leftButtonDown() = 0;
    virtual void leftButtonUp() = 0;
};

// Makes the injector of the calling thread; null when the desktop takes no injected input (no X
// display, no XTest). Safe to call from any thread.
using InputInjectorFactory = std::function<std::unique_ptr<InputInjector>()>;

} // namespace pinkeys
