#pragma once

#include <QPoint>
#include <QRect>

#include <utility>
#include <vector>

namespace pinkeys {

// Where script positions land: the desktop the compositor maps an absolute pointer onto (the bounding
// box of all screens) and the top left corner of the primary screen on it.
struct PointerArea {
    QRect desktop;
    QPoint primaryOrigin;
    bool operator==(const PointerArea&) const = default;
};

// A keyboard that sends Linux key codes and an absolute pointer, as the compositor sees them: the
// devices a KeyCodeInputInjector types and clicks through. Shared by the runs of the process: any thread
// may send; the devices let go of whatever is still down when they go.
class VirtualInputDevices {
public:
    virtual ~VirtualInputDevices() = default;
    // Key presses (true) and releases (false) of Linux key codes, in order.
    virtual void sendKeys(const std::vector<std::pair<unsigned, bool>>& keys) = 0;
    // Moves the pointer to a desktop pixel of the area: (0, 0) is the top left corner of the primary
    // screen.
    virtual void movePointerTo(QPoint pixel, const PointerArea& area) = 0;
    virtual void setLeftButton(bool down) = 0;
};

} // namespace pinkeys
