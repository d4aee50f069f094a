#pragma once

#include "platform/ThreadClock.h"

namespace pinkeys {

// The system's monotonic clock; waits block on a condition variable that a stop request wakes. A thread
// that waits here has its timer slack set to the least, so its waits end on time to the microsecond.
class SteadyThreadClock : public ThreadClock {
public:
    TimePoint now() const override;
    bool sleepUntil(TimePoint deadline, std::stop_token stop) override;
};

} // namespace pinkeys
