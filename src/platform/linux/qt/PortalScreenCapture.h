#pragma once

#include "platform/ScreenCapture.h"

#include <QDBusConnection>
#include <QImage>
#include <QRect>

#include <chrono>
#include <functional>

namespace pinkeys {

// The part of a whole-desktop screenshot that shows the primary screen, as ScreenCapture gives it: one
// image pixel per device pixel of the primary screen, RGB32, ratio 1. `desktop` and `primary` are the
// logical geometries of all screens and of the primary one; the shot's scale (its pixels per logical
// pixel, 2 on a desktop that scales by 2) is found from its size against `desktop`'s; where it differs
// from the primary screen's own, the part is resized to `primaryDevice` (without smoothing, so that
// every pixel keeps a colour the screen showed). Null for a null shot or an empty desktop. Pure.
QImage PrimaryScreenOfShot(const QImage& shot, QRect desktop, QRect primary, QSize primaryDevice);

// The primary screen through another capture where that gives a snapshot (X11), else through the
// desktop portal's Screenshot, asked without a dialog (the desktop may ask the user once whether the
// tool may take screenshots). The portal's file is read and then removed when the portal made it for
// this request. After a portal snapshot the live colour is that snapshot's (a Wayland desktop shows
// its pixels to no client), until a snapshot of the other capture works again. GUI thread only.
class PortalScreenCapture : public ScreenCapture {
public:
    PortalScreenCapture(ScreenCapture& fallback, std::function<QDBusConnection()> bus,
                        std::chrono::milliseconds timeout);

    QImage grabScreen() override;
    QRgb livePixel(int x, int y) override;
    QSize screenSize() const override;

    // Why the last portal snapshot failed; empty after one that worked.
    QString lastError() const { return lastError_; }

private:
    QImage portalShot();

    ScreenCapture& fallback_;
    std::function<QDBusConnection()> bus_;
    std::chrono::milliseconds timeout_;
    QImage portalSnapshot_;
    QString lastError_;
};

} // namespace pinkeys
