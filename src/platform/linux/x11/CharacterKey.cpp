/*
 * Looks up keys in a KeyboardLayout that was read earlier, without asking the server.
 * FindCharacterKey turns the character into a keysym and runs FindKey with it, first for that very
 * keysym, then for others that stand for the same character; FindKey gets the code to log from
 * VirtualKeyOfLayoutKey. If both searches fail, the result carries keycode 0 and the keysym to
 * bind, and FreeKeycode can name a key for it.
 */
#include "platform/linux/x11/CharacterKey.h"

#include "platform/InputInjector.h"
#include "platform/linux/x11/VirtualKeyKeysyms.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <string_view>

namespace pinkeys {
namespace {

// The virtual-key codes of the keys of a US keyboard that carry neither a letter nor a digit there, by
// their place.
struct PlacedKey {
    std::string_view name;
    int virtualKey;
};
// Letter and digit places are listed as well, for layouts whose keys give no Latin letter: on a
// Cyrillic layout the key AD01 still gets 'Q'.
constexpr PlacedKey UsPlaces[] = {
    {"TLDE", 0xC0}, {"AE01", '1'},  {"AE02", '2'}, {"AE03", '3'},  {"AE04", '4'},  {"AE05", '5'},
    {"AE06", '6'},  {"AE07", '7'},  {"AE08", '8'}, {"AE09", '9'},  {"AE10", '0'},  {"AE11", 0xBD},
    {"AE12", 0xBB}, {"AD01", 'Q'},  {"AD02", 'W'}, {"AD03", 'E'},  {"AD04", 'R'},  {"AD05", 'T'},
    {"AD06", 'Y'},  {"AD07", 'U'},  {"AD08", 'I'}, {"AD09", 'O'},  {"AD10", 'P'},  {"AD11", 0xDB},
    {"AD12", 0xDD}, {"BKSL", 0xDC}, {"AC01", 'A'}, {"AC02", 'S'},  {"AC03", 'D'},  {"AC04", 'F'},
    {"AC05", 'G'},  {"AC06", 'H'},  {"AC07", 'J'}, {"AC08", 'K'},  {"AC09", 'L'},  {"AC10", 0xBA},
    {"AC11", 0xDE}, {"LSGT", 0xE2}, {"AB01", 'Z'}, {"AB02", 'X'},  {"AB03", 'C'},  {"AB04", 'V'},
    {"AB05", 'B'},  {"AB06", 'N'},  {"AB07", 'M'}, {"AB08", 0xBC}, {"AB09", 0xBE}, {"AB10", 0xBF},
};

bool IsKeypad(unsigned long keysym) {
    return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

bool Contains(const std::vector<unsigned>& keycodes, unsigned keycode) {
    return std::find(keycodes.begin(), keycodes.end(), keycode) != keycodes.end();
}

template <typename Matches>
std::optional<CharacterKey> FindKey(const KeyboardLayout& layout, const std::vector<unsigned>& ignored,
                                    Matches matches) {
    // The combination is the outer loop so that a key needing no modifier beats a lower keycode
    // that needs one; swapping the loops would reverse that.
    for (int combination = 0; combination < KeyboardLayout::CombinationCount; ++combination) {
        for (std::size_t i = 0; i < layout.keys.size(); ++i) {
            const KeyboardLayout::Key& key = layout.keys[i];
            const unsigned keycode = layout.minKeycode + static_cast<unsigned>(i);
            const unsigned long keysym = key.keysyms[static_cast<std::size_t>(combination)];
            if (keysym == NoSymbol || !matches(keysym) || Contains(ignored, keycode))
                continue;
            CharacterKey found;
            found.keycode = keycode;
            found.keysym = keysym;
            found.shift = combination == KeyboardLayout::Shift || combination == KeyboardLayout::ShiftLevel3;
            found.level3 =
                combination == KeyboardLayout::Level3 || combination == KeyboardLayout::ShiftLevel3;
            const int virtualKey = VirtualKeyOfLayoutKey(key);
            // The modifier bits are added to VkPacket as well when the key has no virtual-key
            // code. On a US layout 'A' is found under Shift on AC01 and gives 'A' | KeyShiftBit.
            found.code = (virtualKey ? virtualKey : VkPacket) | (found.shift ? KeyShiftBit : 0) |
                         (found.level3 ? KeyAltGrBits : 0);
            return found;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<CharacterKey> FindCharacterKey(const KeyboardLayout& layout, char32_t character,
                                             const std::vector<unsigned>& ignored) {
    const unsigned long keysym = KeysymOfCharacter(character);
    if (keysym == 0)
        return std::nullopt;
    // This pass covers all combinations before the looser one starts, so an exact keysym behind
    // AltGr still wins over an equivalent one that needs no modifier.
    if (auto found = FindKey(layout, ignored, [keysym](unsigned long sym) { return sym == keysym; }))
        return found;
    // Layouts name many characters by older keysyms of their own; the keypad's are other keys.
    if (auto found = FindKey(layout, ignored, [character](unsigned long sym) {
            // XK_KP_5 also converts to '5', so without the keypad test a keypad key could be taken
            // for the digit.
            return !IsKeypad(sym) && xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym)) == character;
        }))
        return found;
    CharacterKey free;
    free.code = VkPacket;
    free.keysym = keysym;
    return free;
}

int VirtualKeyOfLayoutKey(const KeyboardLayout::Key& key) {
    // Letters and digits go before the place because they move between layouts: on a French layout
    // AD01 gives 'a' and so 'A', not the 'Q' of its place, and AE01 gives '1' through its Shift
    // symbol.
    for (const unsigned long sym : {key.keysyms[KeyboardLayout::Plain], key.keysyms[KeyboardLayout::Shift]}) {
        if (sym >= XK_a && sym <= XK_z)
            return 'A' + static_cast<int>(sym - XK_a);
        if (sym >= XK_A && sym <= XK_Z)
            return 'A' + static_cast<int>(sym - XK_A);
        if (sym >= XK_0 && sym <= XK_9)
            return '0' + static_cast<int>(sym - XK_0);
    }
    // Reached by keys such as the German one at AC10, whose odiaeresis is neither letter nor digit
    // above; its place gives 0xBA. An empty name matches no entry.
    for (const PlacedKey& place : UsPlaces) {
        if (place.name == key.name)
            return place.virtualKey;
    }
    for (const unsigned long sym : {key.keysyms[KeyboardLayout::Plain], key.keysyms[KeyboardLayout::Shift]}) {
        if (const int code = VirtualKeyOfKeysym(sym))
            return code;
    }
    return 0;
}

unsigned KeycodeOfKeysym(const KeyboardLayout& layout, unsigned long keysym) {
    // Unused combinations hold NoSymbol, so without this test the search would return the first
    // key that has an empty one.
    if (keysym == NoSymbol)
        return 0;
    for (const int combination : {KeyboardLayout::Plain, KeyboardLayout::Shift}) {
        for (std::size_t i = 0; i < layout.keys.size(); ++i) {
            if (layout.keys[i].keysyms[static_cast<std::size_t>(combination)] == keysym)
                return layout.minKeycode + static_cast<unsigned>(i);
        }
    }
    return 0;
}

unsigned FreeKeycode(const KeyboardLayout& layout, const std::vector<unsigned>& taken) {
    // Counts down with an unsigned index, so the test comes before the decrement and an empty
    // layout ends at once. With minKeycode 8 and 248 keys the first keycode tried is 255.
    for (std::size_t i = layout.keys.size(); i-- > 0;) {
        const unsigned keycode = layout.minKeycode + static_cast<unsigned>(i);
        // The layout does not change when a key is bound after the read, so keycodes bound since
        // then have to be passed in `taken`.
        if (!layout.keys[i].hasSymbols && !Contains(taken, keycode))
            return keycode;
    }
    return 0;
}

} // namespace pinkeys
