/*
 * Turns named keys, characters and script positions into events on a shared UinputDevices. The
 * keymap supplies the key codes, and an absent code or stroke list makes the call do nothing. Each
 * press is noted in heldKeys_, heldCharacters_ or buttonDown_, and the matching release takes the
 * note away. The destructor works through the notes that remain, since the devices may outlive
 * this injector.
 */
#include "platform/linux/wayland/UinputInputInjector.h"

#include "platform/linux/wayland/UinputDevices.h"

#include <algorithm>
#include <cmath>

namespace pinkeys {

QPoint AbsolutePosition(QPoint pixel, const PointerArea& area, int absMax) {
    // Stops an empty desktop from reaching the division and the clamp below with a size of zero.
    if (area.desktop.isEmpty())
        return {};
    // libinput gives the compositor (value - min) * size / (max - min + 1): the middle of the pixel lands
    // in it.
    const auto scale = [absMax](int offset, int size) {
        const int inside = std::clamp(offset, 0, size - 1);
        const double value = (inside + 0.5) * (absMax + 1.0) / size;
        return std::min(absMax, static_cast<int>(std::floor(value)));
    };
    // Both corners are in desktop coordinates. With the primary screen at (0, 0) and another
    // reaching left to -1280, script x 0 becomes 0 + 0 + 1280 = 1280 from the left edge.
    const QPoint onDesktop = pixel + area.primaryOrigin - area.desktop.topLeft();
    return {scale(onDesktop.x(), area.desktop.width()), scale(onDesktop.y(), area.desktop.height())};
}

UinputInputInjector::UinputInputInjector(std::shared_ptr<UinputDevices> devices,
                                         std::shared_ptr<const XkbCharacterMap> keymap, PointerArea area)
    : devices_(std::move(devices)), keymap_(std::move(keymap)), area_(area) {}

UinputInputInjector::~UinputInputInjector() {
    if (buttonDown_)
        leftButtonUp();
    // characterUp searches from the back, so it finds this very entry and removes it; that is what
    // ends the loop.
    while (!heldCharacters_.empty())
        characterUp(heldCharacters_.back().character);
    std::vector<std::pair<unsigned, bool>> releases;
    // Named keys go up in the reverse of the order they were pressed. With none held, the empty
    // list writes nothing.
    for (auto key = heldKeys_.rbegin(); key != heldKeys_.rend(); ++key)
        releases.emplace_back(*key, false);
    devices_->sendKeys(releases);
}

void UinputInputInjector::keyDown(int virtualKey) {
    const unsigned key = keymap_->keyOfVirtualKey(virtualKey);
    // Zero means the keymap has no key for it; nothing is sent or noted.
    if (key == 0)
        return;
    devices_->sendKeys({{key, true}});
    heldKeys_.push_back(key);
}

void UinputInputInjector::keyUp(int virtualKey) {
    const unsigned key = keymap_->keyOfVirtualKey(virtualKey);
    if (key == 0)
        return;
    devices_->sendKeys({{key, false}});
    // The release is sent even if no press was noted. Only the latest note goes: {42, 30, 42}
    // becomes {42, 30} when 42 is let go. std::next(held).base() is the forward iterator to the
    // element `held` points at.
    const auto held = std::find(heldKeys_.rbegin(), heldKeys_.rend(), key);
    if (held != heldKeys_.rend())
        heldKeys_.erase(std::next(held).base());
}

int UinputInputInjector::keyForCharacter(char32_t character) {
    const std::optional<CharacterStrokes> strokes = keymap_->strokesFor(character);
    return strokes ? strokes->code : -1;
}

// Shift comes before level 3; callers press in this order and release in reverse.
std::vector<unsigned> UinputInputInjector::modifiersOf(const KeyStroke& stroke) const {
    std::vector<unsigned> modifiers;
    if (stroke.shift)
        modifiers.push_back(keymap_->shiftKey());
    if (stroke.level3)
        modifiers.push_back(keymap_->level3Key());
    return modifiers;
}

// Sends the whole sequence as one batch. For a shifted dead key and a plain letter that is shift
// down, dead key down, dead key up, shift up, letter down; only the letter is then held.
void UinputInputInjector::characterDown(char32_t character) {
    const std::optional<CharacterStrokes> strokes = keymap_->strokesFor(character);
    if (!strokes || strokes->strokes.empty())
        return;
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
    // The modifiers come first and the key last, so that they are already down when the key is
    // pressed.
    HeldCharacter held{character, modifiersOf(strokes->strokes.back())};
    held.keys.push_back(strokes->strokes.back().code);
    for (const unsigned key : held.keys)
        events.emplace_back(key, true);
    devices_->sendKeys(events);
    heldCharacters_.push_back(std::move(held));
}

// Lets go of the keys noted at the press rather than asking the keymap again, in reverse, so the
// character's key goes up before its modifiers. A character that is not held is ignored.
void UinputInputInjector::characterUp(char32_t character) {
    const auto it = std::find_if(heldCharacters_.rbegin(), heldCharacters_.rend(),
                                 [character](const HeldCharacter& held) { return held.character == character; });
    if (it == heldCharacters_.rend())
        return;
    std::vector<std::pair<unsigned, bool>> events;
    for (auto key = it->keys.rbegin(); key != it->keys.rend(); ++key)
        events.emplace_back(*key, false);
    devices_->sendKeys(events);
    heldCharacters_.erase(std::next(it).base());
}

void UinputInputInjector::movePointer(int x, int y) {
    devices_->movePointer(AbsolutePosition(QPoint(x, y), area_, UinputDevices::AbsMax));
}

void UinputInputInjector::leftButtonDown() {
    devices_->setLeftButton(true);
    // Tells the destructor whether a release is still owed.
    buttonDown_ = true;
}

void UinputInputInjector::leftButtonUp() {
    devices_->setLeftButton(false);
    buttonDown_ = false;
}

} // namespace pinkeys
