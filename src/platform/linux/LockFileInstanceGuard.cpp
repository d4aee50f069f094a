#include "platform/linux/LockFileInstanceGuard.h"

#include "platform/linux/X11WindowActivation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace pinkeys {

LockFileInstanceGuard::LockFileInstanceGuard(QString lockDir) : lockDir_(std::move(lockDir)) {}

LockFileInstanceGuard::~LockFileInstanceGuard() = default;

QString LockFileInstanceGuard::DefaultLockDir() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    return QDir::tempPath() + QStringLiteral("/pinkeys-") + QString::number(getuid());
}

bool LockFileInstanceGuard::acquire(const QString& name) {
    if (lock_)
        return true;
    const QString dir = lockDir_.isEmpty() ? DefaultLockDir() : lockDir_;
    if (!QDir().mkpath(dir) || QFileInfo(dir).ownerId() != getuid())
        return false;
    // The folder may be in the shared temp directory; other users must not plant or remove our lock.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto lock = std::make_unique<QLockFile>(dir + u'/' + name + QStringLiteral(".lock"));
    // Held for the whole run: only a lock whose process has died counts as stale, never an old one.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    lock_ = std::move(lock);
    return true;
}

void LockFileInstanceGuard::activateWindowTitled(const QString& title) {
    ActivateX11WindowTitled(title);
}

} // namespace pinkeys
