/*
 * Translates Qt key events into Windows-style virtual-key codes, and tells whether an event types
 * something and whether Caps Lock is on. Modifier keys are settled first, by a switch that mostly
 * uses the native symbol to tell right from left. Other keys go through the keypad codes if the
 * event carries the keypad flag, and then through the ranges of letters, digits and function keys
 * and the general table. Code 0 stands for "not found" on this path.
 */
#include "ui/KeyEventCodes.h"

#include <QKeyEvent>

#include <algorithm>

namespace pinkeys {
namespace {

// Native key symbols (X11 keysyms, as Qt gives them on X11 and Wayland) of the right-hand modifiers.
constexpr quint32 RightShiftSymbol = 0xFFE2;
constexpr quint32 RightControlSymbol = 0xFFE4;
constexpr quint32 RightAltSymbol = 0xFFEA;
constexpr quint32 RightMetaSymbol = 0xFFE8;
constexpr quint32 RightSuperSymbol = 0xFFEC;
// The Caps Lock bit of the native modifier state.
constexpr quint32 NativeLockMask = 0x2;

struct KeyCode {
    int qtKey;
    int code;
};

// Asked first for keypad events, so that these keys differ from their main-block twins: Key_Plus
// is 0x6B here and 0xBB in OtherKeys. A key missing here, such as Home, falls through to that
// table.
constexpr KeyCode KeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D}, {Qt::Key_Period, 0x6E},
    {Qt::Key_Comma, 0x6E},    {Qt::Key_Slash, 0x6F}, {Qt::Key_Enter, 0x0D},
};

constexpr KeyCode OtherKeys[] = {
    {Qt::Key_Cancel, 0x03},
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Select, 0x29},
    {Qt::Key_Printer, 0x2A},
    {Qt::Key_Execute, 0x2B},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Super_L, 0x5B},
    {Qt::Key_Super_R, 0x5C},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    // The main block's punctuation, unshifted and shifted (US layout).
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    // The shifted digits of the main block.
    {Qt::Key_ParenRight, 0x30},
    {Qt::Key_Exclam, 0x31},
    {Qt::Key_At, 0x32},
    {Qt::Key_NumberSign, 0x33},
    {Qt::Key_Dollar, 0x34},
    {Qt::Key_Percent, 0x35},
    {Qt::Key_AsciiCircum, 0x36},
    {Qt::Key_Ampersand, 0x37},
    {Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, 0x39},
};

// Returns the code of the first match, so a table entry must not use 0 as its code.
int Find(const KeyCode* begin, const KeyCode* end, int qtKey) {
    const KeyCode* found = std::find_if(begin, end, [qtKey](const KeyCode& k) { return k.qtKey == qtKey; });
    return found == end ? 0 : found->code;
}

} // namespace

std::vector<int> VirtualKeysOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey) {
    std::vector<int> codes;
    switch (qtKey) {
    case Qt::Key_Shift:
        // Both the general and the sided code are returned. Anything but the right-hand symbol
        // counts as left, so an unknown native key gives 0x10 and 0xA0.
        codes = {0x10, nativeVirtualKey == RightShiftSymbol ? 0xA1 : 0xA0};
        break;
    case Qt::Key_Control:
        codes = {0x11, nativeVirtualKey == RightControlSymbol ? 0xA3 : 0xA2};
        break;
    case Qt::Key_Alt:
        codes = {0x12, nativeVirtualKey == RightAltSymbol ? 0xA5 : 0xA4};
        break;
    case Qt::Key_AltGr:
        // The right Alt key of layouts that have AltGr: the system reports it as left Ctrl and right Alt.
        codes = {0x11, 0x12, 0xA2, 0xA5};
        break;
    case Qt::Key_Meta:
        codes = {nativeVirtualKey == RightMetaSymbol || nativeVirtualKey == RightSuperSymbol ? 0x5C : 0x5B};
        break;
    default:
        break;
    }
    if (codes.empty()) {
        int code = 0;
        if (modifiers.testFlag(Qt::KeypadModifier)) {
            // Key_7 on the keypad gives 0x60 + 7 = 0x67, but 0x37 on the main block.
            if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
                code = 0x60 + (qtKey - Qt::Key_0);
            else
                code = Find(std::begin(KeypadKeys), std::end(KeypadKeys), qtKey);
        }
        if (code == 0) {
            // Qt's values for A to Z and 0 to 9 equal the codes wanted, so they pass unchanged.
            // Key_F5 gives 0x70 + 4 = 0x74.
            if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
                code = qtKey;
            else if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
                code = 0x70 + (qtKey - Qt::Key_F1);
            else
                code = Find(std::begin(OtherKeys), std::end(OtherKeys), qtKey);
        }
        if (code != 0)
            codes.push_back(code);
    }
    // Callers get ascending order, as in 0x10, 0xA1 for the right Shift key; an unknown key gives
    // an empty list.
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::vector<int> VirtualKeysOf(const QKeyEvent& event) {
    return VirtualKeysOf(event.key(), event.modifiers(), event.nativeVirtualKey());
}

// Tab and Delete can come with a control character as their text, so a non-empty text is not
// enough. Return, Backspace and Escape are not left out and count when they carry text.
bool TypesCharacter(const QKeyEvent& event) {
    const int key = event.key();
    return !event.text().isEmpty() && key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Delete;
}

bool CapsLockOn(const QKeyEvent& event) {
    // Qt::KeyboardModifiers has no flag for Caps Lock, so the native state is read.
    return (event.nativeModifiers() & NativeLockMask) != 0;
}

} // namespace pinkeys
