/*
 * Reads the core keyboard's map through XKB and flattens it to one keysym per key and modifier
 * combination. KeyboardLayout::read goes over the keycodes twice: the first pass finds the Shift
 * and AltGr keys and the modifier bits AltGr sets, the second needs those bits to look up the
 * symbols. Each lookup goes from group (KeyGroup) to level (LevelOf) to symbol (SymbolAt), on the
 * fetched copy. The result does not follow later layout changes.
 */
#include "platform/linux/x11/KeyboardLayout.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstring>
#include <memory>

namespace pinkeys {
namespace {

struct FreeKeyboard {
    // With True the mask is ignored and the whole description is freed, the names fetched into it
    // later included.
    void operator()(XkbDescPtr xkb) const { XkbFreeKeyboard(xkb, 0, True); }
};

// The group a key shows in the keyboard's group `group`, by the key's own rule for groups it lacks.
unsigned KeyGroup(XkbDescPtr xkb, unsigned keycode, unsigned group) {
    // The key must have at least one group, or `groups - 1` wraps and the modulo divides by zero;
    // read skips keys without groups. For group 2 on a key with two groups, clamping gives 1 and
    // wrapping gives 0.
    const unsigned groups = XkbKeyNumGroups(xkb, keycode);
    if (group < groups)
        return group;
    const unsigned info = XkbKeyGroupInfo(xkb, keycode);
    switch (XkbOutOfRangeGroupAction(info)) {
    case XkbClampIntoRange:
        return groups - 1;
    case XkbRedirectIntoRange:
        return XkbOutOfRangeGroupNumber(info) < groups ? XkbOutOfRangeGroupNumber(info) : 0;
    default:
        return group % groups;
    }
}

// The level the key's type gives to the real modifiers `mask` (XKB's rule: the map entry whose
// modifiers equal those of the mask the type looks at; level 0 when none).
unsigned LevelOf(const XkbKeyTypeRec& type, unsigned mask) {
    // Modifiers the type does not look at are dropped first, so a key whose type ignores Shift
    // gives its level 0 symbol with Shift too.
    const unsigned relevant = mask & type.mods.mask;
    if (relevant == 0)
        return 0;
    for (int i = 0; i < type.map_count; ++i) {
        // An entry is inactive while its virtual modifiers are bound to no real modifier, and its
        // mask must not be matched then.
        const XkbKTMapEntryRec& entry = type.map[i];
        if (entry.active && entry.mods.mask == relevant)
            return entry.level;
    }
    return 0;
}

unsigned long SymbolAt(XkbDescPtr xkb, unsigned keycode, unsigned group, unsigned mask) {
    const XkbKeyTypeRec& type = *XkbKeyKeyType(xkb, keycode, group);
    const unsigned level = LevelOf(type, mask);
    // XkbKeySymEntry does not check its index; a level beyond the group's width would read another
    // symbol.
    if (level >= XkbKeyGroupWidth(xkb, keycode, group))
        return NoSymbol;
    return XkbKeySymEntry(xkb, keycode, level, group);
}

} // namespace

KeyboardLayout KeyboardLayout::read(Display* display) {
    KeyboardLayout layout;
    int opcode = 0, eventBase = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor))
        return layout;
    const std::unique_ptr<XkbDescRec, FreeKeyboard> xkb(
        XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd));
    if (!xkb || !xkb->map)
        return layout;
    XkbGetNames(display, XkbKeyNamesMask, xkb.get());
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    const unsigned group = state.group;

    layout.group = group;
    layout.minKeycode = xkb->min_key_code;
    // Both ends count: keycodes 8 to 255 make 248 keys.
    layout.keys.resize(static_cast<std::size_t>(xkb->max_key_code - xkb->min_key_code + 1));
    // The modifier keys first: the third level's real modifiers come from its key.
    unsigned level3Mask = 0;
    // The counter is wider than KeyCode: with max_key_code 255 a one-byte counter would wrap to 0
    // and the loop would not end.
    for (unsigned keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
        if (XkbKeyNumGroups(xkb.get(), keycode) == 0)
            continue;
        const unsigned long sym = SymbolAt(xkb.get(), keycode, KeyGroup(xkb.get(), keycode, group), 0);
        const unsigned modifiers = xkb->map->modmap ? xkb->map->modmap[keycode] : 0;
        // The keysym alone is not enough: the modifier map must also tie the key to Shift, or
        // pressing it would not shift. The lowest such keycode is kept.
        if (sym == XK_Shift_L && (modifiers & ShiftMask) && layout.shiftKeycode == 0)
            layout.shiftKeycode = keycode;
        // AltGr must set a modifier other than Shift, Lock and Control, usually Mod5; its bits
        // become the mask for the third level below.
        if (sym == XK_ISO_Level3_Shift && (modifiers & ~unsigned(ShiftMask | LockMask | ControlMask)) &&
            layout.level3Keycode == 0) {
            layout.level3Keycode = keycode;
            level3Mask = modifiers;
        }
    }
    for (unsigned keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
        Key& key = layout.keys[keycode - layout.minKeycode];
        if (xkb->names && xkb->names->keys) {
            const char* name = xkb->names->keys[keycode].name;
            // A name that fills all four bytes, such as "AD01", has no terminating null, hence the
            // bounded length.
            key.name.assign(name, strnlen(name, XkbKeyNameLength));
        }
        // Counts the symbols of all groups, not just the current one, so a key used only in
        // another group is not taken for free.
        const int count = XkbKeyNumSyms(xkb.get(), keycode);
        for (int i = 0; i < count && !key.hasSymbols; ++i)
            key.hasSymbols = XkbKeySym(xkb.get(), keycode, i) != NoSymbol;
        if (XkbKeyNumGroups(xkb.get(), keycode) == 0)
            continue;
        const unsigned keyGroup = KeyGroup(xkb.get(), keycode, group);
        key.keysyms[Plain] = SymbolAt(xkb.get(), keycode, keyGroup, 0);
        // Without a key to make the modifier the entry stays 0, and searches pass over the
        // combination.
        if (layout.shiftKeycode)
            key.keysyms[Shift] = SymbolAt(xkb.get(), keycode, keyGroup, ShiftMask);
        if (layout.level3Keycode) {
            key.keysyms[Level3] = SymbolAt(xkb.get(), keycode, keyGroup, level3Mask);
            if (layout.shiftKeycode)
                key.keysyms[ShiftLevel3] = SymbolAt(xkb.get(), keycode, keyGroup, level3Mask | ShiftMask);
        }
    }
    return layout;
}

} // namespace pinkeys
