#pragma once

#include <functional>
#include <memory>

namespace pinkeys {

// The bits above the virtual-key code of a character's key: the modifiers it is typed with. The third
// level of a layout (AltGr) counts as Ctrl and Alt, as Windows reports it.
inline constexpr int KeyShiftBit = 0x100;
inline constexpr int KeyCtrlBit = 0x200;
inline constexpr int KeyAltBit = 0x400;
inline constexpr int KeyAltGrBits = KeyCtrlBit | KeyAltBit;
// The virtual-key code of a character that no key of the layout types: it is typed through a key code
// bound to it for the press (as Windows types characters with VK_PACKET).
inline constexpr int VkPacket = 0xE7;

// Keyboard and pointer input injected into the desktop, as if the user typed and clicked. One object
// serves one thread: it is made on the thread that uses it (a script run's) and used there only.
class InputInjector {
public:
    virtual ~InputInjector() = default;
    // Presses or releases the key of a virtual-key code (0 to 255) alone; a code without a key does
    // nothing.
    virtual void keyDown(int virtualKey) = 0;
    virtual void keyUp(int virtualKey) = 0;
    // The key that types the character on the current keyboard layout: its virtual-key code with the
    // modifier bits it needs (KeyShiftBit, KeyAltGrBits), VkPacket for a character no key types; -1
    // for a character that cannot be typed.
    virtual int keyForCharacter(char32_t character) = 0;
    // Types the character as keyForCharacter found it: characterDown presses the modifiers and then the
    // key, characterUp lets go of the key and then of the modifiers it pressed, and gives back a key code
    // bound for it. Nothing happens for a character that cannot be typed, nor for an up without a down.
    virtual void characterDown(char32_t character) = 0;
    virtual void characterUp(char32_t character) = 0;
    // Moves the pointer to a desktop pixel: (0, 0) is the top left corner of the primary screen.
    virtual void movePointer(int x, int y) = 0;
    virtual void leftButtonDown() = 0;
    virtual void leftButtonUp() = 0;
};

// Makes the injector of the calling thread; null when the desktop takes no injected input (no X
// display, no XTest). Safe to call from any thread.
using InputInjectorFactory = std::function<std::unique_ptr<InputInjector>()>;

} // namespace pinkeys
