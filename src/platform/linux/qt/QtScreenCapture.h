#pragma once

#include "platform/ScreenCapture.h"

namespace pinkeys {

// The primary screen through Qt. On X11 the snapshot is the root window's content within the primary
// screen and a live pixel is read from the root window directly, so that both are exact device pixels
// whatever the desktop's scale; elsewhere a one-pixel grab stands in for the live read. GUI thread only.
class QtScreenCapture : public ScreenCapture {
public:
    QImage grabScreen() override;
    QRgb livePixel(int x, int y) override;
    QSize screenSize() const override;
};

} // namespace pinkeys
