#pragma once

#include <array>
#include <string>
#include <vector>

struct _XDisplay;

namespace pinkeys {

// What the keys of the server's current keyboard layout type in its current group, with each of the
// modifier combinations a character is typed with. A value: read once, then asked without the server.
struct KeyboardLayout {
    // The combinations in the order they are tried: none, Shift, the third level (AltGr), both.
    enum Combination { Plain, Shift, Level3, ShiftLevel3, CombinationCount };

    struct Key {
        // The XKB name of the key's place on the keyboard ("AD01", "LSGT"); empty when it has none.
        std::string name;
        // The keysym of each combination; 0 (NoSymbol) where it types nothing or cannot be made.
        std::array<unsigned long, CombinationCount> keysyms{};
        // Some group of the key has a symbol; a key without any is free to be bound for a moment.
        bool hasSymbols = false;
    };

    // The group the keys were read in (XKB counts from 0).
    unsigned group = 0;
    unsigned minKeycode = 0;
    std::vector<Key> keys; // the key of keycode minKeycode + i
    // The keys that make Shift and the third level; 0 when the layout has none.
    unsigned shiftKeycode = 0;
    unsigned level3Keycode = 0;

    const Key* key(unsigned keycode) const {
        return keycode >= minKeycode && keycode - minKeycode < keys.size() ? &keys[keycode - minKeycode]
                                                                           : nullptr;
    }

    // The layout of the core keyboard in its current group, through XKB; empty (no keys) when the server
    // lacks XKB. Several round trips.
    static KeyboardLayout read(_XDisplay* display);
};

} // namespace pinkeys
