#pragma once

#include <QString>

namespace pinkeys {

// The per-user single-instance lock.
class InstanceGuard {
public:
    virtual ~InstanceGuard() = default;
    // Takes the lock named `name`; false when another instance of this user holds it (or it cannot be made).
    // The lock is held until the process ends.
    virtual bool acquire(const QString& name) = 0;
    // Restores and raises the top-level window titled `title`, if there is one.
    virtual void activateWindowTitled(const QString& title) = 0;
};

} // namespace pinkeys
