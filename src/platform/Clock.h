#pragma once

#include <QDateTime>

#include <functional>

class QObject;

namespace pinkeys {

// Time as the tool sees it, and the waits of the GUI thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Calendar time in whole seconds.
    virtual qint64 epochSeconds() const = 0;
    // Waits ms milliseconds on the GUI thread while its events go on being handled. Returns false when
    // the application's quit ended the wait early (or had been asked for before it began).
    virtual bool wait(int ms) = 0;
    // Calls fn on the GUI thread once ms milliseconds have passed, unless context is destroyed first.
    virtual void after(int ms, QObject* context, std::function<void()> fn) = 0;
};

} // namespace pinkeys
