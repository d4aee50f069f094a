#pragma once

#include <chrono>
#include <stop_token>

namespace pinkeys {

// Time and waits of a worker thread (a script run's): monotonic, and a wait ends at once when the
// thread is asked to stop. Safe to use from any number of threads at a time.
class ThreadClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~ThreadClock() = default;
    virtual TimePoint now() const = 0;
    // Waits on the calling thread until the deadline (a deadline that has passed does not wait). False
    // when stop was requested before or during the wait, which then ends without delay.
    virtual bool sleepUntil(TimePoint deadline, std::stop_token stop) = 0;
};

} // namespace pinkeys
