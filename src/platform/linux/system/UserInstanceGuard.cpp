/*
 * Keeps one process per user and lock folder by claiming a socket name first and a lock file
 * second. acquire() turns the folder into a socket name through SocketName(), gives way if this
 * user already holds it, and otherwise lets the lock file have the last word. It also notes the
 * lock file's path, from which holder() reads who is running, so holder() has a file to look at
 * even after a refused start.
 */
#include "platform/linux/system/UserInstanceGuard.h"

#include "platform/linux/x11/X11WindowActivation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace pinkeys {

// lockFile_ is built from the member lockDir_, as the parameter has been moved from by then;
// lockDir_ must stay declared before it.
UserInstanceGuard::UserInstanceGuard(QString lockDir, QObject* parent, qint64 userId)
    : InstanceGuard(parent), lockDir_(std::move(lockDir)), socket_(nullptr, userId), lockFile_(lockDir_) {
    connect(&socket_, &InstanceSocket::userConnected, this, &InstanceGuard::userConnected);
}

QByteArray UserInstanceGuard::SocketName(const QString& name, const QString& lockDir) {
    QString folder = QFileInfo(lockDir).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist, for instance when mkpath()
    // failed; the cleaned absolute path then stands in.
    if (folder.isEmpty())
        folder = QDir::cleanPath(QFileInfo(lockDir).absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256);
    return "pinkeys/" + QByteArray::number(::geteuid()) + '/' + name.toUtf8() + '/' + digest.left(8).toHex();
}

bool UserInstanceGuard::acquire(const QString& name) {
    if (socket_.held())
        return true;
    const QString dir = lockDir_.isEmpty() ? LockFileInstanceGuard::DefaultLockDir() : lockDir_;
    // Made first so that every start names the socket after the same canonical path.
    QDir().mkpath(dir);
    const QByteArray socketName = SocketName(name, dir);
    lockPath_ = dir + u'/' + name + QStringLiteral(".lock");
    switch (socket_.claim(socketName)) {
    case InstanceSocket::Claim::HeldByThisUser:
        return false;
    case InstanceSocket::Claim::HeldByOther:
        qWarning("pinkeys: the instance name @%s is held by a process of another user; only the lock file "
                 "keeps this instance single",
                 socketName.constData());
        break;
    case InstanceSocket::Claim::Unavailable:
        qWarning("pinkeys: cannot listen under the instance name @%s; only the lock file keeps this "
                 "instance single",
                 socketName.constData());
        break;
    case InstanceSocket::Claim::Held:
        break;
    }
    // An instance that had to do without the socket holds the lock file alone.
    if (!lockFile_.acquire(name)) {
        // Without this release a later acquire() would find the socket held and return true
        // without the lock file.
        socket_.release();
        return false;
    }
    return true;
}

InstanceGuard::Holder UserInstanceGuard::holder() const {
    if (lockPath_.isEmpty())
        return {};
    const LockFileInstanceGuard::Record record = LockFileInstanceGuard::ReadRecord(lockPath_);
    return {record.role, record.pid};
}

void UserInstanceGuard::activateWindowTitled(const QString& title) {
    ActivateX11WindowTitled(title);
}

} // namespace pinkeys
