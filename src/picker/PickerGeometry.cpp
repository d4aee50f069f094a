/*
 * Converts between logical and device pixels and builds the rectangles of a drag. QRect's right
 * and bottom are the last pixels inside, which is why one is added or taken off around the
 * divisions.
 */
#include "picker/PickerGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pinkeys {

QPoint ToDevicePixel(QPointF logical, qreal dpr) {
    return {static_cast<int>(std::floor(logical.x() * dpr + 0.5)),
            static_cast<int>(std::floor(logical.y() * dpr + 0.5))};
}

// Rounds outward so that no device pixel is missed: device columns 10 to 19 at a ratio of 1.5 give
// floor(6.67) = 6 and ceil(13.33) = 14, hence logical columns 6 to 13.
QRect LogicalCover(const QRect& device, qreal dpr) {
    const int left = static_cast<int>(std::floor(device.left() / dpr));
    const int top = static_cast<int>(std::floor(device.top() / dpr));
    const int right = static_cast<int>(std::ceil((device.right() + 1) / dpr));
    const int bottom = static_cast<int>(std::ceil((device.bottom() + 1) / dpr));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect BandRect(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

std::array<QRect, 4> BandOutlineStrips(QPoint a, QPoint b, int margin) {
    const QRect r = BandRect(a, b);
    const QMargins m(margin, margin, margin, margin);
    return {QRect(r.topLeft(), QPoint(r.right(), r.top())) + m,
            QRect(QPoint(r.left(), r.bottom()), r.bottomRight()) + m,
            QRect(r.topLeft(), QPoint(r.left(), r.bottom())) + m,
            QRect(QPoint(r.right(), r.top()), r.bottomRight()) + m};
}

// Leaves out the larger coordinate, unlike BandRect: a drag from 10 to 30 covers columns 10 to 29.
QRect CaptureRect(QPoint press, QPoint release) {
    return QRect(std::min(press.x(), release.x()), std::min(press.y(), release.y()),
                 std::abs(release.x() - press.x()), std::abs(release.y() - press.y()));
}

} // namespace pinkeys
