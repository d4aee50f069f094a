#include "platform/linux/system/SteadyThreadClock.h"

#include <sys/prctl.h>

#include <condition_variable>
#include <mutex>

namespace pinkeys {

ThreadClock::TimePoint SteadyThreadClock::now() const {
    return std::chrono::steady_clock::now();
}

bool SteadyThreadClock::sleepUntil(TimePoint deadline, std::stop_token stop) {
    // The kernel may otherwise end a thread's timed wait up to 50 us late, to batch wake-ups.
    static thread_local const bool exact = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)exact;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing but the stop request or the deadline ends the wait.
    wake.wait_until(lock, stop, deadline, [] { return false; });
    return !stop.stop_requested();
}

} // namespace pinkeys
