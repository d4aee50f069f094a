/*
 * Doubles the wait after each short connection: 100, 200, 400, 800, 1600, 3200, then 5000 ms; 2000
 * ms listed resets it.
 */
#include "platform/linux/devsim/DevsimReconnectBackoff.h"

#include <algorithm>

namespace pinkeys {

int ReconnectBackoff::ended(qint64 healthyMs) {
    if (healthyMs >= kHealthyMs) {
        failures_ = 0;
        nextDelayMs_ = kFirstDelayMs;
        return 0;
    }
    ++failures_;
    const int delay = nextDelayMs_;
    nextDelayMs_ = std::min(nextDelayMs_ * 2, kMaxDelayMs);
    return delay;
}

} // namespace pinkeys
