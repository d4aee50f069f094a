#pragma once

#include "platform/linux/wayland/XkbRuleNames.h"
#include "platform/linux/x11/KeyboardLayout.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace pinkeys {

// One key of a keyboard pressed with the modifiers that give its symbol. Codes are Linux input event
// codes (KEY_Q), as a uinput keyboard sends them.
struct KeyStroke {
    unsigned code = 0;
    bool shift = false;
    bool level3 = false; // AltGr (ISO_Level3_Shift)
    bool operator==(const KeyStroke&) const = default;
};

// How a character is typed: the code a run logs (the virtual-key code with the modifier bits of
// InputInjector.h, VkPacket when more than one key types it) and the strokes, one after the other: a
// dead key first where the character is composed.
struct CharacterStrokes {
    int code = 0;
    std::vector<KeyStroke> strokes;
    bool operator==(const CharacterStrokes&) const = default;
};

// What the keys of an XKB keymap type in its first layout, compiled with xkbcommon without any window
// system: for each character the key and modifiers (none, Shift, AltGr, both) that give it, or the dead
// key and the key after it whose composition (the locale's Compose table, as clients compose) gives it.
// A value: built once, then read from any thread.
class XkbCharacterMap {
public:
    // The keymap of the names; nullopt with `error` set when xkbcommon cannot compile it.
    // `composeLocale` names the Compose table ("C.UTF-8"); without one no character is composed.
    static std::optional<XkbCharacterMap> fromNames(const XkbRuleNames& names,
                                                    const QByteArray& composeLocale, QString* error);
    // The keymap as a compositor hands it out (XKB text format v1).
    static std::optional<XkbCharacterMap> fromKeymapText(const QByteArray& text,
                                                         const QByteArray& composeLocale, QString* error);

    // The strokes that type the character; nullopt when no key of the layout types it.
    std::optional<CharacterStrokes> strokesFor(char32_t character) const;
    // The key whose symbol, without or else with Shift, is that of the virtual-key code; 0 when none.
    unsigned keyOfVirtualKey(int virtualKey) const;
    // The keys that make Shift and AltGr; 0 when the layout has none.
    unsigned shiftKey() const { return EvdevCode(layout_.shiftKeycode); }
    unsigned level3Key() const { return EvdevCode(layout_.level3Keycode); }
    const KeyboardLayout& layout() const { return layout_; }
    // The whole keymap as XKB text format v1, as a virtual keyboard hands it to the compositor.
    const QByteArray& keymapText() const { return keymapText_; }

    // The locale whose Compose table clients use: LC_ALL, else LC_CTYPE, else LANG, else "C".
    static QByteArray LocaleOfEnvironment();

private:
    struct Built;
    static unsigned EvdevCode(unsigned xkbKeycode) { return xkbKeycode >= 8 ? xkbKeycode - 8 : 0; }

    KeyboardLayout layout_;
    QByteArray keymapText_;
    std::map<char32_t, CharacterStrokes> composed_;
};

} // namespace pinkeys
