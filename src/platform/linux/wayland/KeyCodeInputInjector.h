#pragma once

#include "platform/InputInjector.h"
#include "platform/linux/wayland/VirtualInputDevices.h"
#include "platform/linux/wayland/XkbCharacterMap.h"

#include <functional>
#include <memory>
#include <vector>

namespace pinkeys {

// Input through a virtual keyboard and pointer of the process (uinput devices, or those of the
// compositor's virtual input protocols): characters and named keys become Linux key
// codes of the session's keymap (XkbCharacterMap); a character is typed with the modifiers of its key
// around it, a composed one with its dead key pressed and let go first. A character no key of the
// keymap types cannot be typed (the compositor's keymap cannot be changed from here). Whatever this
// injector still holds is let go when it goes. Made and used on one thread.
class KeyCodeInputInjector : public InputInjector {
public:
    KeyCodeInputInjector(std::shared_ptr<VirtualInputDevices> devices,
                         std::shared_ptr<const XkbCharacterMap> keymap, PointerArea area);
    ~KeyCodeInputInjector() override;
    KeyCodeInputInjector(const KeyCodeInputInjector&) = delete;
    KeyCodeInputInjector& operator=(const KeyCodeInputInjector&) = delete;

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

    std::shared_ptr<VirtualInputDevices> devices_;
    std::shared_ptr<const XkbCharacterMap> keymap_;
    PointerArea area_;
    std::vector<HeldCharacter> heldCharacters_;
    std::vector<unsigned> heldKeys_;
    bool buttonDown_ = false;
};

// Makes the key-code injectors of the script runs over one set of devices shared by the runs (a new
// input device for every run would make the compositor set it up every time). `devicesForRun` is called
// at each run, one call at a time, and gives the devices to use: the ones it made before, or new ones
// where there are none yet or the old ones are gone; null when none can be made, and then `fallback`
// makes the run's injector. `area` is asked on the run's thread at each run. Thread-safe.
InputInjectorFactory
MakeKeyCodeInjectorFactory(std::function<std::shared_ptr<VirtualInputDevices>()> devicesForRun,
                           std::shared_ptr<const XkbCharacterMap> keymap, std::function<PointerArea()> area,
                           InputInjectorFactory fallback);

} // namespace pinkeys
