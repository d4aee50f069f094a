#pragma once

#include "platform/Clock.h"

namespace pinkeys {

// The computer's local time; waits run a local event loop so the GUI thread keeps handling events.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 epochSeconds() const override;
    bool wait(int ms) override;
    void after(int ms, QObject* context, std::function<void()> fn) override;
};

} // namespace pinkeys
