/*
 * Finds, prepares and lists the folder that holds the simulator sockets, and checks who is at the
 * other end of a connection. The other folder functions take the path from devsimSocketFolder, so
 * a change there moves both the publishing and the searching side.
 */
#include "devsim/protocol/DevsimSocketFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pinkeys {

QString devsimSocketFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QStringLiteral("/tmp/pinkeys-devsim-%1").arg(::getuid());
    return runtime + QStringLiteral("/pinkeys-devsim");
}

bool prepareDevsimSocketFolder(QString* error) {
    const QString folder = devsimSocketFolder();
    const QByteArray path = QFile::encodeName(folder);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(folder, reason);
        return false;
    };
    // An existing entry is no error yet; the checks below decide whether it can be used.
    if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    // lstat does not follow a symbolic link, so a link with this name fails the directory test
    // even if it points to a directory.
    if (::lstat(path.constData(), &info) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return fail(QStringLiteral("not a directory"));
    if (info.st_uid != ::getuid())
        return fail(QStringLiteral("owned by another user"));
    // Reached only for a directory of this user: mode 0755, for example, becomes 0700.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(path.constData(), S_IRWXU) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

QStringList devsimSocketPaths() {
    QStringList paths;
    const QDir folder(devsimSocketFolder());
    // Qt lists sockets only with the System flag, which also brings in FIFOs and device files; the
    // S_ISSOCK test below drops those. A missing folder gives an empty list.
    const QStringList names =
        folder.entryList(QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode))
            paths << path;
    }
    return paths;
}

bool devsimPeerIsSameUser(qintptr socketDescriptor) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (socketDescriptor < 0 ||
        ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    // A size other than that of the whole structure counts as a different user.
    return size == sizeof peer && peer.uid == ::getuid();
}

} // namespace pinkeys
