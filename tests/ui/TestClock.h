#pragma once

#include "platform/Clock.h"

namespace pinkeys {

// A clock that stands still at a chosen local time and never waits.
class TestClock : public Clock {
public:
    QDateTime time{QDate(2022, 3, 5), QTime(21, 4, 5)};

    QDateTime now() const override { return time; }
    qint64 epochSeconds() const override { return time.toSecsSinceEpoch(); }
    bool wait(int) override { return true; }
    void after(int, QObject*, std::function<void()> fn) override { fn(); }
};

} // namespace pinkeys
