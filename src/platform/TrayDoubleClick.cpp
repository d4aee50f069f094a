/*
 * Keeps one pending press and the time of the last counted double-click, and judges each report
 * against them.
 */
#include "platform/TrayDoubleClick.h"

namespace pinkeys {

bool TrayDoubleClick::take(Report report, std::int64_t timeMs) {
    if (report == Report::DoubleClick) {
        if (fired_ && timeMs - lastFiredMs_ <= intervalMs_)
            return false;
        pressPending_ = false;
    } else if (!pressPending_ || report != lastPress_ || timeMs - lastPressMs_ > intervalMs_) {
        pressPending_ = true;
        lastPress_ = report;
        lastPressMs_ = timeMs;
        return false;
    }
    // The pair is used up, so a third quick press starts a new pair instead of completing another.
    pressPending_ = false;
    fired_ = true;
    lastFiredMs_ = timeMs;
    return true;
}

} // namespace pinkeys
