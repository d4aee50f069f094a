#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <vector>

namespace pinkeys {

// A clock for tests that never really waits. Time moves only through setNow(), advance() and wait().
class FakeClock : public Clock {
public:
    // Starts at 2022-02-27 12:00:00 local time.
    FakeClock();

    QDateTime now() const override { return now_; }
    qint64 epochSeconds() const override { return now_.toSecsSinceEpoch(); }
    // Records the wait, then advances the time by ms (running the callbacks that fall due); after
    // quitDuringNextWait(), the next wait records itself and returns false at once, as a quit would.
    bool wait(int ms) override;
    void quitDuringNextWait() { quitDuringNextWait_ = true; }
    void after(int ms, QObject* context, std::function<void()> fn) override;

    void setNow(const QDateTime& now) { now_ = now; }
    // Moves the time forward by ms, running each after() callback that falls due, in due order (equal
    // times in the order they were queued), with the time set to its due moment. Callbacks queued while
    // advancing run too when they fall due within the same advance.
    void advance(int ms);

    // Every wait(ms) so far, in order.
    const std::vector<int>& waits() const { return waits_; }
    int totalWaited() const;
    // after() callbacks not yet run (including those whose context has gone).
    int pendingCallbacks() const { return static_cast<int>(pending_.size()); }

private:
    struct Pending {
        qint64 due;
        quint64 order;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> fn;
    };

    QDateTime now_;
    qint64 elapsedMs_ = 0;
    quint64 nextOrder_ = 0;
    std::vector<Pending> pending_;
    std::vector<int> waits_;
    bool quitDuringNextWait_ = false;
};

} // namespace pinkeys
