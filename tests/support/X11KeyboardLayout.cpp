/*
 * Asks the X server to build a keymap from component names and then reads the names back to
 * confirm it took effect. loaded_ is true only if both the request and the comparison succeed. The
 * destructor loads the US layout before it closes the connection, so the change ends with the
 * object.
 */
#include "X11KeyboardLayout.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBstr.h>

namespace pinkeys {
namespace {

std::string SymbolsOf(const std::string& layout) {
    return "pc+" + layout + "+inet(evdev)";
}

} // namespace

X11KeyboardLayout::X11KeyboardLayout(const std::string& layout) {
    display_ = XOpenDisplay(nullptr);
    if (display_)
        loaded_ = load(layout) && symbols() == SymbolsOf(layout);
}

X11KeyboardLayout::~X11KeyboardLayout() {
    if (!display_)
        return;
    load("us");
    XCloseDisplay(display_);
}

bool X11KeyboardLayout::load(const std::string& layout) {
    std::string keycodes = "evdev+aliases(qwerty)", types = "complete", compat = "complete";
    std::string symbols = SymbolsOf(layout);
    // The record holds bare char pointers, so the strings above must outlive the request.
    XkbComponentNamesRec names{};
    names.keycodes = keycodes.data();
    names.types = types.data();
    names.compat = compat.data();
    names.symbols = symbols.data();
    // Everything but the keyboard's drawing. The same mask is passed as wanted and as needed, so a
    // single missing component makes the call return null.
    constexpr unsigned components = XkbGBN_AllComponentsMask & ~XkbGBN_GeometryMask;
    XkbDescPtr xkb = XkbGetKeyboardByName(display_, XkbUseCoreKbd, &names, components, components, True);
    if (!xkb)
        return false;
    XkbFreeKeyboard(xkb, 0, True);
    XSync(display_, False);
    return true;
}

std::string X11KeyboardLayout::symbols() const {
    if (!display_)
        return {};
    XkbDescPtr xkb = XkbAllocKeyboard();
    std::string name;
    if (xkb && XkbGetNames(display_, XkbSymbolsNameMask, xkb) == Success && xkb->names &&
        xkb->names->symbols != None) {
        if (char* atom = XGetAtomName(display_, xkb->names->symbols)) {
            name = atom;
            XFree(atom);
        }
    }
    if (xkb)
        XkbFreeKeyboard(xkb, 0, True);
    return name;
}

} // namespace pinkeys
