/*
 * Simulates time with two values: the calendar time that callers read, and an elapsed count that
 * decides when queued callbacks are due. advance() moves both in step, and wait() goes through it.
 * setNow() changes only the calendar time, so it makes no callback due.
 */
#include "platform/fake/FakeClock.h"

#include <algorithm>

namespace pinkeys {

FakeClock::FakeClock() : now_(QDate(2022, 2, 27), QTime(12, 0)) {}

bool FakeClock::wait(int ms) {
    waits_.push_back(ms);
    if (quitDuringNextWait_) {
        quitDuringNextWait_ = false;
        return false;
    }
    advance(ms);
    return true;
}

void FakeClock::after(int ms, QObject* context, std::function<void()> fn) {
    pending_.push_back(
        {elapsedMs_ + std::max(ms, 0), nextOrder_++, context, context != nullptr, std::move(fn)});
}

void FakeClock::advance(int ms) {
    const qint64 target = elapsedMs_ + std::max(ms, 0);
    for (;;) {
        auto next =
            std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == pending_.end() || next->due > target)
            break;
        // Taken out of the queue before it runs, because the callback may queue others and so
        // invalidate the iterator.
        Pending due = std::move(*next);
        pending_.erase(next);
        now_ = now_.addMSecs(due.due - elapsedMs_);
        elapsedMs_ = due.due;
        if (!due.hasContext || due.context)
            due.fn();
    }
    // With one callback due at 30, advance(100) moves 30 in the loop and the last 70 here.
    now_ = now_.addMSecs(target - elapsedMs_);
    elapsedMs_ = target;
}

int FakeClock::totalWaited() const {
    int total = 0;
    for (int ms : waits_)
        total += ms;
    return total;
}

} // namespace pinkeys
