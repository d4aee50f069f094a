#pragma once

#include "platform/InstanceGuard.h"

#include <QString>

namespace pinkeys {

// The single-instance lock as a lock file "<name>.lock" in the user's runtime directory, held with an
// exclusive flock(2) for the life of this object. The kernel lets go of the flock when the holder ends,
// however it ends, so a file left behind never locks anyone out, whatever it holds: empty (a crash
// between making and writing it), garbage, the process ID of a dead process or of another program. Only
// an instance that is running holds the lock; two instances starting at once never both get it. The
// file holds the owner's process ID, program and role for people and `pinkeys doctor` (see Record); it
// is removed when this object is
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
    // What the holder is, as the record says: "window", "agent". Set before acquire().
    void setRole(const QString& role) { role_ = role; }
    // Asks the window manager of the X display to restore and activate the window; without a display
    // it does nothing.
    void activateWindowTitled(const QString& title) override;
    // The record of the lock file of the last acquire().
    Holder holder() const override;

    // $XDG_RUNTIME_DIR as Qt finds it, otherwise a private "pinkeys-<uid>" folder in the temp directory.
    static QString DefaultLockDir();

    // A lock file's record, one line each: the process ID, the program's file name, the role (lines a
    // record lacks stay empty or 0). Only a file a running holder keeps locked tells the truth.
    struct Record {
        qint64 pid = 0;
        QString program;
        QString role;
    };
    // The record of the lock file at `path`; an empty record when it cannot be read.
    static Record ReadRecord(const QString& path);

private:
    QString lockDir_;
    QString lockPath_;
    // The lock file acquire() looked at last.
    QString triedPath_;
    QString role_;
    int fd_ = -1;
};

} // namespace pinkeys
