#include "platform/linux/system/LockFileInstanceGuard.h"

#include "platform/linux/x11/X11WindowActivation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pinkeys {
namespace {

// Tries again when the file was swapped under us (an ending instance removed it) or an unusable one was
// cleared away; more than a few rounds means something keeps interfering.
constexpr int MaxAttempts = 8;

bool SameFile(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

QByteArray OwnerRecord(const QString& role) {
    QByteArray record = QByteArray::number(::getpid()) + '\n';
    if (QCoreApplication::instance())
        record += QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    record += '\n';
    if (!role.isEmpty())
        record += role.toUtf8() + '\n';
    return record;
}

// Longer than any record an instance writes.
constexpr qint64 MaxRecordSize = 4096;

} // namespace

LockFileInstanceGuard::LockFileInstanceGuard(QString lockDir) : lockDir_(std::move(lockDir)) {}

LockFileInstanceGuard::~LockFileInstanceGuard() {
    if (fd_ == -1)
        return;
    // Removed while still locked: an instance starting now either finds no file or a file it must not
    // keep (see acquire()). A file someone else put under the name after ours was removed is theirs.
    const QByteArray encoded = QFile::encodeName(lockPath_);
    if (SameFile(fd_, encoded))
        ::unlink(encoded.constData());
    ::close(fd_);
}

QString LockFileInstanceGuard::DefaultLockDir() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    return QDir::tempPath() + QStringLiteral("/pinkeys-") + QString::number(getuid());
}

bool LockFileInstanceGuard::acquire(const QString& name) {
    if (fd_ != -1)
        return true;
    const QString dir = lockDir_.isEmpty() ? DefaultLockDir() : lockDir_;
    if (!QDir().mkpath(dir) || QFileInfo(dir).ownerId() != getuid())
        return false;
    // The folder may be in the shared temp directory; other users must not plant or remove our lock.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = dir + u'/' + name + QStringLiteral(".lock");
    triedPath_ = path;
    const QByteArray encoded = QFile::encodeName(path);
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd == -1) {
            // A file we may not open (no permissions) or a link in its place: no instance can be holding
            // it, as no instance makes such a file. Clear it away and make a new one.
            if ((errno == EACCES || errno == ELOOP) && ::unlink(encoded.constData()) == 0)
                continue;
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Held: another instance is running (or is just starting and has not written its record).
            ::close(fd);
            return false;
        }
        // An instance that was ending may have removed the file between our open and flock; the lock on
        // a removed file locks nothing.
        if (!SameFile(fd, encoded)) {
            ::close(fd);
            continue;
        }
        // The record is for people only: the lock holds whether or not it is written.
        const QByteArray record = OwnerRecord(role_);
        [[maybe_unused]] const bool recorded =
            ::ftruncate(fd, 0) == 0 && ::pwrite(fd, record.constData(), record.size(), 0) == record.size();
        fd_ = fd;
        lockPath_ = path;
        return true;
    }
    return false;
}

LockFileInstanceGuard::Record LockFileInstanceGuard::ReadRecord(const QString& path) {
    Record record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    const QList<QByteArray> lines = file.read(MaxRecordSize).split('\n');
    record.pid = lines.value(0).trimmed().toLongLong();
    record.program = QString::fromUtf8(lines.value(1).trimmed());
    record.role = QString::fromUtf8(lines.value(2).trimmed());
    return record;
}

InstanceGuard::Holder LockFileInstanceGuard::holder() const {
    if (triedPath_.isEmpty())
        return {};
    const Record record = ReadRecord(triedPath_);
    return {record.role, record.pid};
}

void LockFileInstanceGuard::activateWindowTitled(const QString& title) {
    ActivateX11WindowTitled(title);
}

} // namespace pinkeys
