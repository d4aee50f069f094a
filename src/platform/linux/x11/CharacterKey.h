#pragma once

#include "platform/linux/x11/KeyboardLayout.h"

#include <optional>
#include <vector>

namespace pinkeys {

// How a character is typed on a keyboard layout: a key of the layout with the modifiers that give the
// character on it, or, when no key gives it, a free key bound to the character for the press.
struct CharacterKey {
    // The code the run logs: the key's virtual-key code with the modifier bits (InputInjector.h), or
    // VkPacket for a free key.
    int code = 0;
    // The key of the layout; 0 when a free key is to be bound to `keysym`.
    unsigned keycode = 0;
    bool shift = false;
    bool level3 = false;
    unsigned long keysym = 0;
};

// The key of `layout` that types `character` with the fewest modifiers (none, Shift, the third level,
// both), the lowest keycode among equals; keys whose keycodes are in `ignored` do not count. A key whose
// keysym is the character's own is preferred to one whose keysym only stands for the same character
// (EuroSign for U+20AC). A character no key gives is typed with a free key; nullopt for a character
// without a keysym (control characters other than Tab, Enter, Backspace and Esc). Pure.
std::optional<CharacterKey> FindCharacterKey(const KeyboardLayout& layout, char32_t character,
                                             const std::vector<unsigned>& ignored = {});

// The virtual-key code of a key of the layout: of the letter or digit on it without or with Shift (its
// code on every layout), else of the key in its place on a US keyboard, else of its keysym (space,
// Enter, Tab, ...); 0 when none. Pure.
int VirtualKeyOfLayoutKey(const KeyboardLayout::Key& key);

// The key of `layout` whose keysym, without or else with Shift, is `keysym`; 0 when none. Pure.
unsigned KeycodeOfKeysym(const KeyboardLayout& layout, unsigned long keysym);

// A key of `layout` without any symbol that is not in `taken`, the highest keycode first; 0 when none.
unsigned FreeKeycode(const KeyboardLayout& layout, const std::vector<unsigned>& taken);

} // namespace pinkeys
