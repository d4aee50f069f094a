#pragma once

#include "platform/InstanceGuard.h"

#include <QString>

namespace pinkeys {

// The single-instance lock as a lock file "<name>.lock" in the user's runtime directory, held with an
// exclusive flock(2) for the life of this object. The kernel lets go of the flock when the holder ends,
// however it ends, so a file left behind never locks anyone out, whatever it holds: empty (a crash
// between making and writing it), garbage, the process ID of a dead process or of another program. Only
// an instance that is running holds the lock; two instances starting at once never both get it. The
// file holds the owner's process ID and program for people; it is removed when this object is
// destroyed, unless it was removed before and the name now holds another file. A removed file no longer
// locks anything: UserInstanceGuard adds what a removed file cannot undo.
class LockFileInstanceGuard : public InstanceGuard {
public:
    // An empty lockDir means the user's runtime directory (see DefaultLockDir()).
    explicit LockFileInstanceGuard(QString lockDir = {});
    ~LockFileInstanceGuard() override;
    LockFileInstanceGuard(const LockFileInstanceGuard&) = delete;
    LockFileInstanceGuard& operator=(const LockFileInstanceGuard&) = delete;

    bool acquire(const QString& name) override;
    // Asks the window manager of the X display to restore and activate the window; without a display
    // it does nothing.
    void activateWindowTitled(const QString& title) override;

    // $XDG_RUNTIME_DIR as Qt finds it, otherwise a private "pinkeys-<uid>" folder in the temp directory.
    static QString DefaultLockDir();

private:
    QString lockDir_;
    QString lockPath_;
    int fd_ = -1;
};

} // namespace pinkeys
