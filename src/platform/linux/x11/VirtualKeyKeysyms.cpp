/*
 * Translates between Windows virtual-key codes, X keysyms and characters. In both directions
 * between codes and keysyms, letters, digits, keypad digits and F1 to F24 are computed by offset,
 * since both sides number them consecutively, and the remaining keys are searched for in Table
 * from the top. KeysymOfCharacter works by ranges and does not use the table. All three keep no
 * state and return 0 for no match.
 */
#include "platform/linux/x11/VirtualKeyKeysyms.h"

#include <X11/keysym.h>

#include <iterator>

namespace pinkeys {
namespace {

struct Entry {
    int virtualKey;
    unsigned long keysym;
};

// Order matters where a keysym appears twice, as the first entry wins: XK_Shift_L gives 0x10,
// although 0xA0 also maps to it, so 0xA0 does not survive a round trip. Codes in the computed
// ranges never get as far as this table.
constexpr Entry Table[] = {
    {0x03, XK_Cancel},       {0x08, XK_BackSpace},    {0x09, XK_Tab},         {0x0C, XK_Clear},
    {0x0D, XK_Return},       {0x10, XK_Shift_L},      {0x11, XK_Control_L},   {0x12, XK_Alt_L},
    {0x13, XK_Pause},        {0x14, XK_Caps_Lock},    {0x1B, XK_Escape},      {0x20, XK_space},
    {0x21, XK_Prior},        {0x22, XK_Next},         {0x23, XK_End},         {0x24, XK_Home},
    {0x25, XK_Left},         {0x26, XK_Up},           {0x27, XK_Right},       {0x28, XK_Down},
    {0x29, XK_Select},       {0x2A, XK_Print},        {0x2B, XK_Execute},     {0x2C, XK_Print},
    {0x2D, XK_Insert},       {0x2E, XK_Delete},       {0x2F, XK_Help},        {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},      {0x5D, XK_Menu},         {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},  {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},     {0x91, XK_Scroll_Lock},  {0xA0, XK_Shift_L},     {0xA1, XK_Shift_R},
    {0xA2, XK_Control_L},    {0xA3, XK_Control_R},    {0xA4, XK_Alt_L},       {0xA5, XK_Alt_R},
    {0xBA, XK_semicolon},    {0xBB, XK_equal},        {0xBC, XK_comma},       {0xBD, XK_minus},
    {0xBE, XK_period},       {0xBF, XK_slash},        {0xC0, XK_grave},       {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},    {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

} // namespace

unsigned long KeysymOfVirtualKey(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + static_cast<unsigned long>(virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + static_cast<unsigned long>(virtualKey - '0');
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return XK_KP_0 + static_cast<unsigned long>(virtualKey - 0x60);
    // The 24 function keys: 0x87 is 23 past 0x70 and gives XK_F24.
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return XK_F1 + static_cast<unsigned long>(virtualKey - 0x70);
    for (const Entry& entry : Table) {
        if (entry.virtualKey == virtualKey)
            return entry.keysym;
    }
    return 0;
}

int VirtualKeyOfKeysym(unsigned long keysym) {
    // Only lower-case letter keysyms match; XK_A to XK_Z give 0 here, so VirtualKeyOfLayoutKey
    // tests for them itself.
    if (keysym >= XK_a && keysym <= XK_z)
        return 'A' + static_cast<int>(keysym - XK_a);
    if (keysym >= XK_0 && keysym <= XK_9)
        return '0' + static_cast<int>(keysym - XK_0);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return 0x60 + static_cast<int>(keysym - XK_KP_0);
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return 0x70 + static_cast<int>(keysym - XK_F1);
    for (const Entry& entry : Table) {
        if (entry.keysym == keysym)
            return entry.virtualKey;
    }
    return 0;
}

unsigned long KeysymOfCharacter(char32_t character) {
    // These control characters have to be picked out first, because the range test below refuses
    // everything under 0x20.
    switch (character) {
    case U'\t':
        return XK_Tab;
    case U'\r':
    case U'\n':
        return XK_Return;
    case U'\b':
        return XK_BackSpace;
    case U'\x1b':
        return XK_Escape;
    default:
        break;
    }
    // Latin-1 keysyms have the same numbers as their characters: U+00E9 is keysym 0xE9.
    if ((character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF))
        return character;
    if (character < 0x20 || (character >= 0x7F && character < 0xA0) || character > 0x10FFFF)
        return 0;
    // Unicode keysyms are the code point plus 0x01000000, so U+20AC gives 0x010020AC.
    return 0x01000000UL | character;
}

} // namespace pinkeys
