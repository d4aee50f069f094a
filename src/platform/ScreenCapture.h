#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>

namespace pinkeys {

// The primary screen, in device pixels: physical pixels counted from the primary screen's top-left
// corner, also when the desktop scales its windows. GUI thread only.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // A still image of the whole primary screen, one image pixel per device pixel, device pixel ratio 1,
    // format RGB32; a null image when the screen cannot be read.
    virtual QImage grabScreen() = 0;
    // The colour that the screen shows now at (x, y); opaque black outside the screen or when it
    // cannot be read.
    virtual QRgb livePixel(int x, int y) = 0;
    // The size of the primary screen in device pixels.
    virtual QSize screenSize() const = 0;
};

} // namespace pinkeys
