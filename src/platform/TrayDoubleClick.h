#pragma once

#include <cstdint>

namespace pinkeys {

// Turns what a tray reports of the mouse on its icon into double-clicks of any button. Trays report
// presses (a tray that speaks the StatusNotifierItem protocol reports each click as a press), and the
// X11 tray reports the first press of a double-click and then the double-click, for the left button
// twice: once as the icon's double-click and once as the mouse event of its window. Two presses of the
// same button within the double-click interval make a double-click; a double-click report within the
// interval of a double-click already counted belongs to it and is ignored. Pure; times in milliseconds.
class TrayDoubleClick {
public:
    enum class Report { LeftPress, RightPress, MiddlePress, DoubleClick };

    explicit TrayDoubleClick(int intervalMs) : intervalMs_(intervalMs) {}

    // True when this report completes a double-click.
    bool take(Report report, std::int64_t timeMs);

private:
    int intervalMs_;
    bool pressPending_ = false;
    Report lastPress_ = Report::LeftPress;
    std::int64_t lastPressMs_ = 0;
    bool fired_ = false;
    std::int64_t lastFiredMs_ = 0;
};

} // namespace pinkeys
