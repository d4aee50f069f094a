/*
 * Asks an X display what it offers over a short-lived connection, which is closed before the facts
 * are returned; on an early return the facts not yet asked for keep their false default.
 */
#include "platform/linux/x11/X11SessionProbe.h"

#include <X11/Xlib.h>

#include <string>

namespace pinkeys {

X11SessionFacts ProbeX11Session(const QByteArray& display) {
    X11SessionFacts facts;
    if (display.isEmpty())
        return facts;
    Display* connection = XOpenDisplay(display.constData());
    if (connection == nullptr)
        return facts;
    facts.reachable = true;
    int opcode = 0;
    int event = 0;
    int error = 0;
    facts.xtest = XQueryExtension(connection, "XTEST", &opcode, &event, &error) != 0;
    // The screen number is part of the name: screen 0 gives _NET_SYSTEM_TRAY_S0.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(connection));
    // Only an atom that exists can have an owner; a tray host makes it.
    const Atom tray = XInternAtom(connection, selection.c_str(), True);
    facts.xembedTray = tray != None && XGetSelectionOwner(connection, tray) != None;
    XCloseDisplay(connection);
    return facts;
}

} // namespace pinkeys
