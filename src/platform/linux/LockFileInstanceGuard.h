#pragma once

#include "platform/InstanceGuard.h"

#include <QLockFile>
#include <QString>

#include <memory>

namespace pinkeys {

// The single-instance lock as a lock file "<name>.lock" in the user's runtime directory. A lock left by
// a process that has died is taken over. The lock is released when this object is destroyed.
class LockFileInstanceGuard : public InstanceGuard {
public:
    // An empty lockDir means the user's runtime directory (see DefaultLockDir()).
    explicit LockFileInstanceGuard(QString lockDir = {});
    ~LockFileInstanceGuard() override;

    bool acquire(const QString& name) override;
    // Asks the window manager of the X display to restore and activate the window; without a display
    // it does nothing.
    void activateWindowTitled(const QString& title) override;

    // $XDG_RUNTIME_DIR as Qt finds it, otherwise a private "pinkeys-<uid>" folder in the temp directory.
    static QString DefaultLockDir();

private:
    QString lockDir_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace pinkeys
