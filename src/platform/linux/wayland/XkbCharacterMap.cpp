/*
 * Compiles an XKB keymap, from rule names or from text, and works out which key strokes type a
 * character. Both ways of building go through the same three steps: ReadLayout records the symbol
 * of each key under each modifier combination, KeymapText serialises the compiled keymap, and
 * ComposedCharacters tries dead key pairs against the locale's compose table. The last step needs
 * the finished layout, because it leaves out characters that have a key of their own. Lookups
 * afterwards use only these stored results, and the xkbcommon objects are freed when building
 * ends.
 */
#include "platform/linux/wayland/XkbCharacterMap.h"

#include "platform/InputInjector.h"
#include "platform/linux/x11/CharacterKey.h"
#include "platform/linux/x11/VirtualKeyKeysyms.h"

#include <QCoreApplication>
#include <QList>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(XkbCharacterMap)
};

// These deleters drop one reference each, so every early return below releases what it holds.
struct FreeContext {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct FreeKeymap {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct FreeState {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
struct FreeComposeTable {
    void operator()(xkb_compose_table* table) const { xkb_compose_table_unref(table); }
};
struct FreeComposeState {
    void operator()(xkb_compose_state* state) const { xkb_compose_state_unref(state); }
};
using Context = std::unique_ptr<xkb_context, FreeContext>;
using Keymap = std::unique_ptr<xkb_keymap, FreeKeymap>;
using State = std::unique_ptr<xkb_state, FreeState>;

Context NewContext() {
    // The names are the caller's: xkbcommon reads no XKB_DEFAULT_* variables of its own.
    return Context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
}

// Both ends belong to the range. ComposedCharacters uses this to decide whether a key can start a
// pair or only finish one.
bool IsDeadKeysym(xkb_keysym_t keysym) {
    return keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_longsolidusoverlay;
}

// The key of the first layout whose plain symbol is `keysym`; the one named `preferred` first, else the
// lowest keycode. 0 when none.
xkb_keycode_t ModifierKey(xkb_keymap* keymap, xkb_keysym_t keysym, const char* preferred) {
    xkb_keycode_t found = 0;
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap); keycode <= xkb_keymap_max_keycode(keymap);
         ++keycode) {
        const xkb_keysym_t* syms = nullptr;
        // Looks at layout 0, level 0 only. `syms` is read only when exactly one symbol was
        // reported, as it is not set to anything usable for a key without symbols.
        if (xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &syms) != 1 || syms[0] != keysym)
            continue;
        const char* name = xkb_keymap_key_get_name(keymap, keycode);
        if (name && std::string_view(name) == preferred)
            return keycode;
        // Keycodes rise, so the first match is the lowest. The search still goes on, because the
        // key named `preferred` may come later.
        if (found == 0)
            found = keycode;
    }
    return found;
}

// The symbol of every key in the first layout with each combination of modifier keys held, as the
// compositor's state gives it when those keys are down. Keys above 255 (extra media keys that a few
// layouts give characters, such as KEY_EURO) are left out: characters come from the keys of a keyboard.
KeyboardLayout ReadLayout(xkb_keymap* keymap) {
    KeyboardLayout layout;
    layout.group = 0;
    layout.minKeycode = xkb_keymap_min_keycode(keymap);
    const xkb_keycode_t maxKeycode = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
    // Entry i stands for keycode minKeycode + i: a range of 8 to 255 gives 248 entries. The
    // comparison keeps the unsigned subtraction from wrapping when the keymap starts above the
    // limit.
    layout.keys.resize(maxKeycode >= layout.minKeycode ? maxKeycode - layout.minKeycode + 1 : 0);
    // A result of 0 means the keymap has no such key; the combinations that need it are then left
    // out below.
    layout.shiftKeycode = ModifierKey(keymap, XKB_KEY_Shift_L, "LFSH");
    layout.level3Keycode = ModifierKey(keymap, XKB_KEY_ISO_Level3_Shift, "RALT");

    // A slot stays null when its modifier key is missing, and the key loop then leaves that
    // combination's keysym untouched.
    std::array<State, KeyboardLayout::CombinationCount> states;
    for (int combination = 0; combination < KeyboardLayout::CombinationCount; ++combination) {
        const bool shift = combination == KeyboardLayout::Shift || combination == KeyboardLayout::ShiftLevel3;
        const bool level3 =
            combination == KeyboardLayout::Level3 || combination == KeyboardLayout::ShiftLevel3;
        if ((shift && layout.shiftKeycode == 0) || (level3 && layout.level3Keycode == 0))
            continue;
        // A fresh state for each combination, so no modifier carries over from the one before.
        // Pressing the keymap's real keys lets the keymap itself decide what they do.
        State state(xkb_state_new(keymap));
        if (shift)
            xkb_state_update_key(state.get(), layout.shiftKeycode, XKB_KEY_DOWN);
        if (level3)
            xkb_state_update_key(state.get(), layout.level3Keycode, XKB_KEY_DOWN);
        states[static_cast<std::size_t>(combination)] = std::move(state);
    }
    for (std::size_t i = 0; i < layout.keys.size(); ++i) {
        const xkb_keycode_t keycode = layout.minKeycode + static_cast<xkb_keycode_t>(i);
        KeyboardLayout::Key& key = layout.keys[i];
        const char* name = xkb_keymap_key_get_name(keymap, keycode);
        key.name = name ? name : "";
        key.hasSymbols = xkb_keymap_num_layouts_for_key(keymap, keycode) > 0;
        // xkb_state_key_get_one_sym gives XKB_KEY_NoSymbol for a key with no symbol or with
        // several at once, so such a key types nothing here.
        for (std::size_t c = 0; c < states.size(); ++c) {
            if (states[c])
                key.keysyms[c] = xkb_state_key_get_one_sym(states[c].get(), keycode);
        }
    }
    return layout;
}

QByteArray KeymapText(xkb_keymap* keymap) {
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    QByteArray copy(text ? text : "");
    // xkbcommon allocates the string for the caller, so it is freed once copied. A keymap that
    // cannot be serialised gives an empty array, and freeing null does nothing.
    std::free(text);
    return copy;
}

KeyStroke StrokeOf(unsigned xkbKeycode, int combination) {
    KeyStroke stroke;
    // XKB keycodes lie 8 above the evdev codes that strokes carry: 38 becomes 30. The keycode must
    // be at least 8, or the unsigned subtraction wraps.
    stroke.code = xkbKeycode - 8;
    stroke.shift = combination == KeyboardLayout::Shift || combination == KeyboardLayout::ShiftLevel3;
    stroke.level3 = combination == KeyboardLayout::Level3 || combination == KeyboardLayout::ShiftLevel3;
    return stroke;
}

std::optional<CharacterStrokes> DirectStrokes(const KeyboardLayout& layout, char32_t character) {
    const std::optional<CharacterKey> key = FindCharacterKey(layout, character);
    // A keycode of 0 counts as no key, which also keeps the subtraction of 8 below from wrapping.
    // The caller can then try a composed pair.
    if (!key || key->keycode == 0)
        return std::nullopt;
    KeyStroke stroke;
    stroke.code = key->keycode - 8;
    stroke.shift = key->shift;
    stroke.level3 = key->level3;
    return CharacterStrokes{key->code, {stroke}};
}

// The characters no key types directly but a dead key and a key after it compose, each with the strokes
// of the fewest modifiers (dead key first, then the key after it), the lowest keycodes among equals.
std::map<char32_t, CharacterStrokes> ComposedCharacters(const KeyboardLayout& layout, xkb_context* context,
                                                        const QByteArray& locale) {
    // Stays empty without a locale or a compose table; characters with a key of their own are
    // still found.
    std::map<char32_t, CharacterStrokes> composed;
    if (locale.isEmpty())
        return composed;
    const std::unique_ptr<xkb_compose_table, FreeComposeTable> table(
        xkb_compose_table_new_from_locale(context, locale.constData(), XKB_COMPOSE_COMPILE_NO_FLAGS));
    if (!table)
        return composed;
    const std::unique_ptr<xkb_compose_state, FreeComposeState> state(
        xkb_compose_state_new(table.get(), XKB_COMPOSE_STATE_NO_FLAGS));
    struct Stroke {
        KeyStroke stroke;
        xkb_keysym_t keysym;
        int modifiers;
    };
    std::vector<Stroke> deadKeys;
    std::vector<Stroke> plainKeys;
    // Goes through combinations first and keycodes second. The order matters: of two pairs with
    // equal weight the one met first is kept.
    for (int combination = 0; combination < KeyboardLayout::CombinationCount; ++combination) {
        for (std::size_t i = 0; i < layout.keys.size(); ++i) {
            const auto keysym =
                static_cast<xkb_keysym_t>(layout.keys[i].keysyms[static_cast<std::size_t>(combination)]);
            if (keysym == XKB_KEY_NoSymbol)
                continue;
            const Stroke stroke{StrokeOf(layout.minKeycode + static_cast<unsigned>(i), combination), keysym,
                                (combination & 1) + (combination >> 1)};
            // A dead key goes into the first list only. Keys that stand for no character, such as
            // Shift, get 0 from xkb_keysym_to_utf32 and enter neither.
            if (IsDeadKeysym(keysym))
                deadKeys.push_back(stroke);
            else if (xkb_keysym_to_utf32(keysym) != 0)
                plainKeys.push_back(stroke);
        }
    }
    for (const Stroke& dead : deadKeys) {
        for (const Stroke& plain : plainKeys) {
            // The state is shared by all pairs, so what the last pair left behind is cleared
            // first.
            xkb_compose_state_reset(state.get());
            xkb_compose_state_feed(state.get(), dead.keysym);
            xkb_compose_state_feed(state.get(), plain.keysym);
            // Only a sequence complete after exactly two symbols counts. One that needs a third is
            // still composing, and an unknown pair is cancelled or yields nothing.
            if (xkb_compose_state_get_status(state.get()) != XKB_COMPOSE_COMPOSED)
                continue;
            char utf8[16] = {};
            if (xkb_compose_state_get_utf8(state.get(), utf8, sizeof utf8) <= 0)
                continue;
            const QString text = QString::fromUtf8(utf8);
            // Counts code points rather than UTF-16 units, so a character above U+FFFF still has
            // size 1, while a letter followed by a combining mark has 2 and is passed over.
            const QList<uint> characters = text.toUcs4();
            if (characters.size() != 1)
                continue;
            const char32_t character = characters.front();
            if (DirectStrokes(layout, character))
                continue;
            // The dead key is stroke 0 and the key after it stroke 1; the typing order and
            // `weight` below both rely on this.
            CharacterStrokes strokes{VkPacket, {dead.stroke, plain.stroke}};
            const auto it = composed.find(character);
            if (it == composed.end()) {
                composed.emplace(character, strokes);
                continue;
            }
            // Fewer modifiers win, the dead key's first.
            const auto weight = [](const CharacterStrokes& s) {
                // Pairs compare by the first number, then the second: (0, 1) beats (1, 0), and so
                // does (0, 2). The comparison is strict, so an equal weight leaves the earlier
                // entry in place.
                return std::pair(int(s.strokes[0].shift) + int(s.strokes[0].level3),
                                 int(s.strokes[1].shift) + int(s.strokes[1].level3));
            };
            if (weight(strokes) < weight(it->second))
                it->second = strokes;
        }
    }
    return composed;
}

} // namespace

std::optional<XkbCharacterMap> XkbCharacterMap::fromNames(const XkbRuleNames& names,
                                                          const QByteArray& composeLocale, QString* error) {
    const Context context = NewContext();
    if (!context) {
        *error = Text::tr("xkbcommon无法启动");
        return std::nullopt;
    }
    // `rmlvo` holds bare pointers into these arrays, so they must live until the keymap is
    // compiled.
    const QByteArray rules = names.rules.toUtf8(), model = names.model.toUtf8(),
                     layout = names.layout.toUtf8(), variant = names.variant.toUtf8(),
                     options = names.options.toUtf8();
    // Null marks a name as not given, and xkbcommon then falls back on its built-in default.
    const auto orNull = [](const QByteArray& value) { return value.isEmpty() ? nullptr : value.constData(); };
    xkb_rule_names rmlvo{};
    rmlvo.rules = orNull(rules);
    rmlvo.model = orNull(model);
    rmlvo.layout = orNull(layout);
    rmlvo.variant = orNull(variant);
    rmlvo.options = orNull(options);
    const Keymap keymap(xkb_keymap_new_from_names(context.get(), &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        *error = Text::tr("无法生成键盘布局%1的键盘映射").arg(DescribeRuleNames(names));
        return std::nullopt;
    }
    XkbCharacterMap map;
    map.layout_ = ReadLayout(keymap.get());
    // Taken from the compiled keymap, so the text describes the same keys as the table above, even
    // when only names were given.
    map.keymapText_ = KeymapText(keymap.get());
    map.composed_ = ComposedCharacters(map.layout_, context.get(), composeLocale);
    return map;
}

std::optional<XkbCharacterMap>
XkbCharacterMap::fromKeymapText(const QByteArray& text, const QByteArray& composeLocale, QString* error) {
    const Context context = NewContext();
    if (!context) {
        *error = Text::tr("xkbcommon无法启动");
        return std::nullopt;
    }
    // The length is passed explicitly, so the text needs no closing NUL.
    const Keymap keymap(xkb_keymap_new_from_buffer(context.get(), text.constData(),
                                                   static_cast<std::size_t>(text.size()),
                                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        *error = Text::tr("无法读取合成器的键盘映射");
        return std::nullopt;
    }
    XkbCharacterMap map;
    map.layout_ = ReadLayout(keymap.get());
    // Serialised anew instead of copying `text`, so both ways of building hand out what xkbcommon
    // compiled.
    map.keymapText_ = KeymapText(keymap.get());
    map.composed_ = ComposedCharacters(map.layout_, context.get(), composeLocale);
    return map;
}

std::optional<CharacterStrokes> XkbCharacterMap::strokesFor(char32_t character) const {
    // A single stroke comes before a composed pair. Nothing is returned when neither exists, and
    // the caller has to type the character another way or skip it.
    if (auto direct = DirectStrokes(layout_, character))
        return direct;
    const auto it = composed_.find(character);
    if (it != composed_.end())
        return it->second;
    return std::nullopt;
}

unsigned XkbCharacterMap::keyOfVirtualKey(int virtualKey) const {
    // Only the low 8 bits are looked up: 0x141 is treated as 0x41. A virtual key without a keysym
    // gives 0.
    const unsigned long keysym = KeysymOfVirtualKey(virtualKey & 0xFF);
    return keysym ? EvdevCode(KeycodeOfKeysym(layout_, keysym)) : 0;
}

QByteArray XkbCharacterMap::LocaleOfEnvironment() {
    // The order is the one the C library uses for the character type category. An empty variable
    // counts as unset: with LC_ALL empty and LANG=de_DE.UTF-8 the result is de_DE.UTF-8. The
    // fallback "C" means the result is never empty.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    return QByteArrayLiteral("C");
}

} // namespace pinkeys
