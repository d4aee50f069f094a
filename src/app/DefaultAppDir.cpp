/*
 * Decides by comparing cleaned path text alone, without touching the disk; InstallBinDirs gives
 * the program folders both as configured and with links resolved, so that either spelling can
 * match.
 */
#include "app/DefaultAppDir.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace pinkeys {

QString DefaultAppDir(const QString& executableDir, bool executableDirWritable,
                      const QStringList& installBinDirs, const QString& xdgDataHome, const QString& homeDir) {
    const QString here = QDir::cleanPath(executableDir);
    const bool installed = std::any_of(installBinDirs.begin(), installBinDirs.end(),
                                       [&here](const QString& dir) { return QDir::cleanPath(dir) == here; });
    if (executableDirWritable && !installed)
        return executableDir;
    // An unset variable arrives as an empty string, which is not absolute, so it takes the home
    // branch too.
    const QString dataHome =
        QDir::isAbsolutePath(xdgDataHome) ? xdgDataHome : homeDir + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/pinkeys"));
}

QStringList InstallBinDirs() {
    QStringList dirs;
    for (const QString& dir : QStringLiteral(PINKEYS_INSTALL_BIN_DIRS).split(u':', Qt::SkipEmptyParts)) {
        // Empty when the folder does not exist; only the configured spelling is then listed.
        const QString canonical = QFileInfo(dir).canonicalFilePath();
        dirs << dir;
        if (!canonical.isEmpty() && canonical != dir)
            dirs << canonical;
    }
    return dirs;
}

} // namespace pinkeys
