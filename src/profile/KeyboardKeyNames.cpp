/*
 * Translates between key usages and the names a profile uses, in both directions. KeyboardKeyName
 * is the one source of the written names: it computes letters, digits, function keys and keypad
 * digits from ranges and takes the rest from a table. The reverse search and the full list call it
 * for each usage from 0 to 255, so they follow any change made there.
 */
#include "profile/KeyboardKeyNames.h"

#include <array>

namespace pinkeys {
namespace {

struct NamedUsage {
    std::uint8_t usage;
    const char* name;
};

// Keys beyond the letters and digits, by usage.
constexpr NamedUsage NamedKeys[] = {
    {0x28, "enter"},        {0x29, "esc"},          {0x2A, "backspace"},     {0x2B, "tab"},
    {0x2C, "space"},        {0x2D, "minus"},        {0x2E, "equal"},         {0x2F, "leftbracket"},
    {0x30, "rightbracket"}, {0x31, "backslash"},    {0x32, "nonus-hash"},    {0x33, "semicolon"},
    {0x34, "apostrophe"},   {0x35, "grave"},        {0x36, "comma"},         {0x37, "period"},
    {0x38, "slash"},        {0x39, "capslock"},     {0x46, "printscreen"},   {0x47, "scrolllock"},
    {0x48, "pause"},        {0x49, "insert"},       {0x4A, "home"},          {0x4B, "pageup"},
    {0x4C, "delete"},       {0x4D, "end"},          {0x4E, "pagedown"},      {0x4F, "right"},
    {0x50, "left"},         {0x51, "down"},         {0x52, "up"},            {0x53, "numlock"},
    {0x54, "kp-slash"},     {0x55, "kp-asterisk"},  {0x56, "kp-minus"},      {0x57, "kp-plus"},
    {0x58, "kp-enter"},     {0x63, "kp-period"},    {0x64, "nonus-backslash"}, {0x65, "menu"},
    {0x66, "power"},        {0x67, "kp-equal"},     {0x74, "execute"},       {0x75, "help"},
    {0x7F, "mute"},         {0x80, "volumeup"},     {0x81, "volumedown"},
};

// Spellings that are read but not written. A usage may stand here more than once, as 0x4E does.
constexpr NamedUsage OtherSpellings[] = {
    {0x28, "return"}, {0x29, "escape"},   {0x4C, "del"},      {0x49, "ins"},
    {0x4B, "pgup"},   {0x4E, "pgdn"},     {0x4E, "pgdown"},   {0x46, "prtsc"},
    {0x46, "print"},  {0x65, "application"},
};

struct NamedModifier {
    std::uint8_t bit;
    const char* name;
};
// The first four are the names ModifierNames writes, one for each bit. Further spellings belong
// after them, outside the range of ModifierNamesWritten.
constexpr NamedModifier Modifiers[] = {
    {KeyModifier::Ctrl, "ctrl"}, {KeyModifier::Shift, "shift"}, {KeyModifier::Alt, "alt"},
    {KeyModifier::Win, "win"},   {KeyModifier::Ctrl, "control"}, {KeyModifier::Win, "super"},
    {KeyModifier::Win, "meta"},
};
constexpr int ModifierNamesWritten = 4;

} // namespace

QString KeyboardKeyName(std::uint8_t usage) {
    // Letters run on from 0x04: 0x06 gives "c".
    if (usage >= 0x04 && usage <= 0x1D)
        return QString(QChar(u'a' + (usage - 0x04)));
    // The digits start at 1 and 0 comes last: 0x1E gives "1", 0x26 gives "9" and 0x27 gives "0".
    if (usage >= 0x1E && usage <= 0x26)
        return QString(QChar(u'1' + (usage - 0x1E)));
    if (usage == 0x27)
        return QStringLiteral("0");
    // The function keys lie in two ranges: 0x3A to 0x45 give f1 to f12, and 0x68 to 0x73 give f13
    // to f24.
    if (usage >= 0x3A && usage <= 0x45)
        return QStringLiteral("f%1").arg(usage - 0x3A + 1);
    if (usage >= 0x68 && usage <= 0x73)
        return QStringLiteral("f%1").arg(usage - 0x68 + 13);
    // The keypad follows the same order: 0x59 gives "kp1", 0x61 gives "kp9", and 0x62 gives "kp0".
    if (usage >= 0x59 && usage <= 0x61)
        return QStringLiteral("kp%1").arg(usage - 0x59 + 1);
    if (usage == 0x62)
        return QStringLiteral("kp0");
    for (const NamedUsage& key : NamedKeys) {
        if (key.usage == usage)
            return QString::fromLatin1(key.name);
    }
    return {};
}

std::optional<std::uint8_t> KeyboardUsageOfName(const QString& name) {
    const QString lower = name.toLower();
    // Counts in int, because an 8-bit counter would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int usage = 0; usage <= 0xFF; ++usage) {
        const QString known = KeyboardKeyName(static_cast<std::uint8_t>(usage));
        if (!known.isEmpty() && known == lower)
            return static_cast<std::uint8_t>(usage);
    }
    for (const NamedUsage& key : OtherSpellings) {
        if (lower == QLatin1String(key.name))
            return key.usage;
    }
    return std::nullopt;
}

QStringList KeyboardKeyNames() {
    QStringList names;
    for (int usage = 0; usage <= 0xFF; ++usage) {
        const QString name = KeyboardKeyName(static_cast<std::uint8_t>(usage));
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

std::optional<std::uint8_t> ModifierOfName(const QString& name) {
    const QString lower = name.toLower();
    for (const NamedModifier& modifier : Modifiers) {
        if (lower == QLatin1String(modifier.name))
            return modifier.bit;
    }
    return std::nullopt;
}

QStringList ModifierNames(std::uint8_t modifiers) {
    QStringList names;
    for (int i = 0; i < ModifierNamesWritten; ++i) {
        // Bits outside the four are left out: 0x12 gives only "shift".
        if (modifiers & Modifiers[i].bit)
            names << QString::fromLatin1(Modifiers[i].name);
    }
    return names;
}

} // namespace pinkeys
