/*
 * Answers snapshots and pixel reads from one stored image; points outside it read as black.
 */
#include "platform/fake/FakeScreenCapture.h"

namespace pinkeys {

FakeScreenCapture::FakeScreenCapture(const QImage& screen)
    : screen_(screen.convertToFormat(QImage::Format_RGB32)) {
    // Drops any scaling the given image carried.
    screen_.setDevicePixelRatio(1);
}

QImage FakeScreenCapture::grabScreen() {
    ++grabCount_;
    return screen_;
}

QRgb FakeScreenCapture::livePixel(int x, int y) {
    return screen_.valid(x, y) ? screen_.pixel(x, y) : qRgb(0, 0, 0);
}

} // namespace pinkeys
