/*
 * Types and clicks by sending key codes to virtual devices, and remembers what is down so that the
 * destructor can let it go. Named keys go through keyDown() and keyUp() with one code each;
 * characterDown() expands a character into strokes with modifiers and records the keys left down
 * for characterUp(). MakeKeyCodeInjectorFactory() builds such an injector per run over devices
 * fetched under a lock.
 */
#include "platform/linux/wayland/KeyCodeInputInjector.h"

#include <algorithm>

#include <mutex>

namespace pinkeys {

KeyCodeInputInjector::KeyCodeInputInjector(std::shared_ptr<VirtualInputDevices> devices,
                                           std::shared_ptr<const XkbCharacterMap> keymap, PointerArea area)
    : devices_(std::move(devices)), keymap_(std::move(keymap)), area_(area) {}

KeyCodeInputInjector::~KeyCodeInputInjector() {
    if (buttonDown_)
        leftButtonUp();
    // characterUp() erases the entry it releases and, searching from the back, finds this very
    // one, so the loop ends.
    while (!heldCharacters_.empty())
        characterUp(heldCharacters_.back().character);
    std::vector<std::pair<unsigned, bool>> releases;
    for (auto key = heldKeys_.rbegin(); key != heldKeys_.rend(); ++key)
        releases.emplace_back(*key, false);
    devices_->sendKeys(releases);
}

void KeyCodeInputInjector::keyDown(int virtualKey) {
    const unsigned key = keymap_->keyOfVirtualKey(virtualKey);
    if (key == 0)
        return;
    devices_->sendKeys({{key, true}});
    // A key pressed twice is recorded twice; each keyUp() takes one entry off, and the destructor
    // releases what is left.
    heldKeys_.push_back(key);
}

void KeyCodeInputInjector::keyUp(int virtualKey) {
    const unsigned key = keymap_->keyOfVirtualKey(virtualKey);
    if (key == 0)
        return;
    devices_->sendKeys({{key, false}});
    const auto held = std::find(heldKeys_.rbegin(), heldKeys_.rend(), key);
    // next(held).base() is the forward iterator to the element found: in {30, 42, 30} key 30 is
    // met at index 2 and that entry goes, leaving {30, 42}.
    if (held != heldKeys_.rend())
        heldKeys_.erase(std::next(held).base());
}

int KeyCodeInputInjector::keyForCharacter(char32_t character) {
    const std::optional<CharacterStrokes> strokes = keymap_->strokesFor(character);
    return strokes ? strokes->code : -1;
}

std::vector<unsigned> KeyCodeInputInjector::modifiersOf(const KeyStroke& stroke) const {
    std::vector<unsigned> modifiers;
    if (stroke.shift)
        modifiers.push_back(keymap_->shiftKey());
    if (stroke.level3)
        modifiers.push_back(keymap_->level3Key());
    return modifiers;
}

void KeyCodeInputInjector::characterDown(char32_t character) {
    const std::optional<CharacterStrokes> strokes = keymap_->strokesFor(character);
    // Nothing is sent or recorded for a character the keymap cannot type, so the matching
    // characterUp() has no entry to release.
    if (!strokes || strokes->strokes.empty())
        return;
    // The whole character goes out as one batch. A dead key with Shift followed by a plain key
    // gives: Shift down, dead key down, dead key up, Shift up, key down.
    std::vector<std::pair<unsigned, bool>> events;
    // A dead key is pressed and let go with its modifiers; the last key stays down with its own.
    for (std::size_t i = 0; i + 1 < strokes->strokes.size(); ++i) {
        const KeyStroke& stroke = strokes->strokes[i];
        const std::vector<unsigned> modifiers = modifiersOf(stroke);
        for (const unsigned modifier : modifiers)
            events.emplace_back(modifier, true);
        events.emplace_back(stroke.code, true);
        events.emplace_back(stroke.code, false);
        for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
            events.emplace_back(*modifier, false);
    }
    // The modifiers come first in held.keys, then the key; characterUp() walks the list backwards,
    // so the key goes up before its modifiers.
    HeldCharacter held{character, modifiersOf(strokes->strokes.back())};
    held.keys.push_back(strokes->strokes.back().code);
    for (const unsigned key : held.keys)
        events.emplace_back(key, true);
    devices_->sendKeys(events);
    heldCharacters_.push_back(std::move(held));
}

void KeyCodeInputInjector::characterUp(char32_t character) {
    const auto it =
        std::find_if(heldCharacters_.rbegin(), heldCharacters_.rend(),
                     [character](const HeldCharacter& held) { return held.character == character; });
    if (it == heldCharacters_.rend())
        return;
    std::vector<std::pair<unsigned, bool>> events;
    for (auto key = it->keys.rbegin(); key != it->keys.rend(); ++key)
        events.emplace_back(*key, false);
    devices_->sendKeys(events);
    heldCharacters_.erase(std::next(it).base());
}

void KeyCodeInputInjector::movePointer(int x, int y) {
    devices_->movePointerTo(QPoint(x, y), area_);
}

void KeyCodeInputInjector::leftButtonDown() {
    devices_->setLeftButton(true);
    buttonDown_ = true;
}

void KeyCodeInputInjector::leftButtonUp() {
    devices_->setLeftButton(false);
    buttonDown_ = false;
}

InputInjectorFactory
MakeKeyCodeInjectorFactory(std::function<std::shared_ptr<VirtualInputDevices>()> devicesForRun,
                           std::shared_ptr<const XkbCharacterMap> keymap, std::function<PointerArea()> area,
                           InputInjectorFactory fallback) {
    // Copies of the returned factory share this block, so one mutex guards devicesForRun for all
    // of them.
    struct Shared {
        std::mutex mutex;
        std::function<std::shared_ptr<VirtualInputDevices>()> devicesForRun;
    };
    auto shared = std::make_shared<Shared>();
    shared->devicesForRun = std::move(devicesForRun);
    return [shared, keymap, area, fallback]() -> std::unique_ptr<InputInjector> {
        std::shared_ptr<VirtualInputDevices> devices;
        {
            // Covers only the fetching of devices; area() and fallback() run outside the lock and
            // may be called by several runs at once.
            const std::lock_guard lock(shared->mutex);
            devices = shared->devicesForRun();
        }
        // Without a fallback the run gets a null injector.
        if (!devices)
            return fallback ? fallback() : nullptr;
        return std::make_unique<KeyCodeInputInjector>(devices, keymap, area ? area() : PointerArea{});
    };
}

} // namespace pinkeys
