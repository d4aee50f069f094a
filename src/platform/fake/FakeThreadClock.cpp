/*
 * Keeps a time that moves only when sleepUntil gets a later deadline.
 */
#include "platform/fake/FakeThreadClock.h"

namespace pinkeys {

ThreadClock::TimePoint FakeThreadClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool FakeThreadClock::sleepUntil(TimePoint deadline, std::stop_token stop) {
    // A wait stopped beforehand is not recorded and leaves the time alone.
    if (stop.stop_requested())
        return false;
    std::lock_guard lock(mutex_);
    // Measured before now_ moves: at 5 ms, a deadline of 8 ms records 3, and one of 4 ms records
    // -1.
    waits_.push_back(std::chrono::duration<double, std::milli>(deadline - now_).count());
    if (deadline > now_)
        now_ = deadline;
    return true;
}

std::vector<double> FakeThreadClock::waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
}

double FakeThreadClock::Ms(TimePoint time) {
    return std::chrono::duration<double, std::milli>(time.time_since_epoch()).count();
}

} // namespace pinkeys
