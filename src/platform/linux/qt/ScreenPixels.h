#pragma once

#include <QSize>

class QScreen;

namespace pinkeys {

// The size of `screen` in device pixels, as the windowing system counts them: the pixels that the
// pointer, injected clicks and screen grabs address. Exact at every scale factor, also where Qt
// rounds the screen's logical size (a 2560 x 1440 screen at 1.5 has a logical width of 1707, and
// 1707 x 1.5 is not 2560). GUI thread only.
QSize DevicePixelSize(const QScreen& screen);

// DevicePixelSize of the primary screen; an empty size when there is no screen.
QSize PrimaryScreenDevicePixelSize();

} // namespace pinkeys
