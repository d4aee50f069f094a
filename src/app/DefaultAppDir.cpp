#include "app/DefaultAppDir.h"

#include <QDir>

namespace pinkeys {

QString DefaultAppDir(const QString& executableDir, bool executableDirWritable, const QString& xdgDataHome,
                      const QString& homeDir) {
    if (executableDirWritable)
        return executableDir;
    const QString dataHome =
        QDir::isAbsolutePath(xdgDataHome) ? xdgDataHome : homeDir + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/pinkeys"));
}

} // namespace pinkeys
