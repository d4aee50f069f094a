#pragma once

#include <QByteArray>

namespace pinkeys {

// What an X display offers the tool, asked over a connection of its own that is closed before the
// answer returns.
struct X11SessionFacts {
    // A connection could be made.
    bool reachable = false;
    // The XTEST extension (injected keys and clicks).
    bool xtest = false;
    // The XEmbed system tray selection of the default screen (_NET_SYSTEM_TRAY_S<n>) has an owner.
    bool xembedTray = false;
};

// Asks the display named `display` (as $DISPLAY names it); an empty name gives nothing reachable.
X11SessionFacts ProbeX11Session(const QByteArray& display);

} // namespace pinkeys
