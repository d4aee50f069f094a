#pragma once

#include <QtGlobal>

namespace pinkeys {

// When to try a simulator socket again after its connection failed or ended. A connection that was
// healthy (listed for at least kHealthyMs) is tried again at once; every failure after that waits
// twice as long as the one before, from kFirstDelayMs up to kMaxDelayMs. A device that sends its
// hello and then drops the connection, or one that turns tools away, is so tried a few times a
// second at first and every five seconds after a while, not in a tight loop.
class ReconnectBackoff {
public:
    static constexpr int kFirstDelayMs = 100;
    static constexpr int kMaxDelayMs = 5000;
    static constexpr qint64 kHealthyMs = 2000;

    // A connection ended; healthyMs is how long it had been listed (0 when it never was). Returns the
    // milliseconds to wait before the next attempt.
    int ended(qint64 healthyMs);
    // Failures in a row since the last healthy connection.
    int failures() const { return failures_; }

private:
    int failures_ = 0;
    int nextDelayMs_ = kFirstDelayMs;
};

} // namespace pinkeys
