#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <array>

namespace pinkeys {

// Geometry of the picker. Device pixels are physical screen pixels; logical pixels are Qt's, which
// differ from device pixels by the device pixel ratio dpr when the desktop scales.

// The device pixel under a logical position.
QPoint ToDevicePixel(QPointF logical, qreal dpr);

// The smallest rectangle of logical pixels that covers a rectangle of device pixels.
QRect LogicalCover(const QRect& device, qreal dpr);

// The rectangle that a band between two corners outlines: from the smaller to the larger coordinate,
// both corners on the outline.
QRect BandRect(QPoint a, QPoint b);

// Four strips that together cover the outline of BandRect(a, b), each widened by margin pixels on
// every side: the parts of the screen that change when that band appears or goes.
std::array<QRect, 4> BandOutlineStrips(QPoint a, QPoint b, int margin);

// The region of a drag from press to release: |release - press| pixels wide and high, starting at the
// smaller coordinate of each axis. A drag down and to the right starts at the press point; a drag up
// or to the left covers the same pixels as the opposite drag.
QRect CaptureRect(QPoint press, QPoint release);

} // namespace pinkeys
