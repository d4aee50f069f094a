#pragma once

#include "platform/ThreadClock.h"

#include <mutex>
#include <vector>

namespace pinkeys {

// A thread clock for tests that never really waits: a wait moves the time to its deadline at once and
// is recorded. Time starts at the clock's epoch. Thread-safe.
class FakeThreadClock : public ThreadClock {
public:
    TimePoint now() const override;
    bool sleepUntil(TimePoint deadline, std::stop_token stop) override;

    // Every wait that was made, in milliseconds from the time of the call to its deadline, in order.
    std::vector<double> waits() const;
    // Milliseconds since the clock's epoch.
    static double Ms(TimePoint time);

private:
    mutable std::mutex mutex_;
    TimePoint now_{};
    std::vector<double> waits_;
};

} // namespace pinkeys
