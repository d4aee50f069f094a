#pragma once

#include "platform/InputInjector.h"
#include "platform/linux/wayland/XkbCharacterMap.h"

#include <QPoint>
#include <QRect>

#include <memory>
#include <vector>

namespace pinkeys {

class UinputDevices;

// Where script positions land on the absolute pointer: the desktop the compositor maps the pointer's
// range onto (the bounding box of all screens) and the top left corner of the primary screen on it.
struct PointerArea {
    QRect desktop;
    QPoint primaryOrigin;
    bool operator==(const PointerArea&) const = default;
};

// The position of the absolute range that libinput turns back into the desktop pixel: (0, 0) is the top
// left corner of the primary screen; positions outside the desktop go to its nearest edge. Pure.
QPoint AbsolutePosition(QPoint pixel, const PointerArea& area, int absMax);

// Input through the process's uinput keyboard and pointer: characters and named keys become Linux key
// codes of the session's keymap (XkbCharacterMap); a character is typed with the modifiers of its key
// around it, a composed one with its dead key pressed and let go first. A character no key of the
// keymap types cannot be typed (the compositor's keymap cannot be changed from here). Whatever this
// injector still holds is let go when it goes. Made and used on one thread.
class UinputInputInjector : public InputInjector {
public:
    UinputInputInjector(std::shared_ptr<UinputDevices> devices, std::shared_ptr<const XkbCharacterMap> keymap,
                        PointerArea area);
    ~UinputInputInjector() override;
    UinputInputInjector(const UinputInputInjector&) = delete;
    UinputInputInjector& operator=(const UinputInputInjector&) = delete;

    void keyDown(int virtualKey) override;
    void keyUp(int virtualKey) override;
    int keyForCharacter(char32_t character) override;
    void characterDown(char32_t character) override;
    void characterUp(char32_t character) override;
    void movePointer(int x, int y) override;
    void leftButtonDown() override;
    void leftButtonUp() override;

private:
    // A character held down: the keys pressed for it, in order.
    struct HeldCharacter {
        char32_t character;
        std::vector<unsigned> keys;
    };
    std::vector<unsigned> modifiersOf(const KeyStroke& stroke) const;

    std::shared_ptr<UinputDevices> devices_;
    std::shared_ptr<const XkbCharacterMap> keymap_;
    PointerArea area_;
    std::vector<HeldCharacter> heldCharacters_;
    std::vector<unsigned> heldKeys_;
    bool buttonDown_ = false;
};

} // namespace pinkeys
