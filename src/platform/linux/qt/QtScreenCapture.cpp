#include "platform/linux/qt/QtScreenCapture.h"

#include "platform/linux/qt/ScreenPixels.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <bit>
#include <cmath>

// Xlib last: its macros (None, Bool, Status, ...) clash with names in Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pinkeys {
namespace {

constexpr QRgb Black = 0xff000000;

// One colour channel of an X pixel value, scaled to 0..255.
int Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    if (bits == 8)
        return static_cast<int>(value);
    const unsigned long max = (1UL << bits) - 1;
    return static_cast<int>((value * 255 + max / 2) / max);
}

// The root window's pixel at (x, y) in root coordinates. Qt's X connection ignores X errors, so a
// failed read gives a null image rather than ending the process.
QRgb RootPixel(Display* display, int x, int y) {
    XImage* image = XGetImage(display, XDefaultRootWindow(display), x, y, 1, 1, XAllPlanes(), ZPixmap);
    if (!image)
        return Black;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const QRgb colour = qRgb(Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                             Channel(pixel, image->blue_mask));
    XDestroyImage(image);
    return colour;
}

} // namespace

QImage QtScreenCapture::grabScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

QRgb QtScreenCapture::livePixel(int x, int y) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return Black;
    const QSize size = DevicePixelSize(*screen);
    if (x < 0 || y < 0 || x >= size.width() || y >= size.height())
        return Black;
    // A screen's top-left keeps its device-pixel value when Qt scales; only its size is scaled.
    const QPoint origin = screen->geometry().topLeft();
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return RootPixel(x11->display(), origin.x() + x, origin.y() + y);

    const qreal dpr = screen->devicePixelRatio();
    const int logicalX = static_cast<int>(std::floor(x / dpr));
    const int logicalY = static_cast<int>(std::floor(y / dpr));
    const QImage grab = screen->grabWindow(0, logicalX, logicalY, 1, 1).toImage();
    if (grab.isNull())
        return Black;
    const int gx = qBound(0, x - qRound(logicalX * dpr), grab.width() - 1);
    const int gy = qBound(0, y - qRound(logicalY * dpr), grab.height() - 1);
    return grab.pixel(gx, gy) | Black;
}

QSize QtScreenCapture::screenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? DevicePixelSize(*screen) : QSize();
}

} // namespace pinkeys
