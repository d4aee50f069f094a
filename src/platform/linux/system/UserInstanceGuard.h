#pragma once

#include "platform/InstanceGuard.h"
#include "platform/linux/system/InstanceSocket.h"
#include "platform/linux/system/LockFileInstanceGuard.h"

#include <QByteArray>
#include <QString>

namespace pinkeys {

// The single-instance lock of a user on Linux, held by the running process itself so that no file that
// is removed or left behind decides it: a listening socket in the abstract namespace named after the lock,
// the user and the lock folder (see SocketName), and the lock file of LockFileInstanceGuard in that
// folder. An instance holds both. A start finds the name held by a process of this user and gives way,
// whatever happened to the lock file. Only when a process of another user holds the name (nobody may
// bind another's name, nor rename ours) does the lock file alone decide, and a warning says so.
// The socket also takes the connections of this user's other processes (userConnected).
class UserInstanceGuard : public InstanceGuard {
    Q_OBJECT
public:
    // An empty lockDir means the user's runtime directory (LockFileInstanceGuard::DefaultLockDir()).
    // `userId`: whose connections reach userConnected (see InstanceSocket); -1: this process's user.
    explicit UserInstanceGuard(QString lockDir = {}, QObject* parent = nullptr, qint64 userId = -1);

    bool acquire(const QString& name) override;
    // What this instance is ("window", "agent"), kept in the lock file's record. Set before acquire().
    void setRole(const QString& role) { lockFile_.setRole(role); }
    // Asks the window manager of the X display to restore and activate the window; without a display
    // it does nothing.
    void activateWindowTitled(const QString& title) override;
    Holder holder() const override;

    // "pinkeys/<uid>/<name>/<16 hex digits of the SHA-256 of the lock folder's canonical path>": one
    // instance per user and runtime directory, as the lock file in that directory.
    static QByteArray SocketName(const QString& name, const QString& lockDir);

private:
    QString lockDir_;
    // The lock file of the last acquire().
    QString lockPath_;
    InstanceSocket socket_;
    LockFileInstanceGuard lockFile_;
};

} // namespace pinkeys
