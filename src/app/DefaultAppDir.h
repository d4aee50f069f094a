#pragma once

#include <QString>
#include <QStringList>

namespace pinkeys {

// The app folder (marker files, pin script files) when no --app-dir is given. A build run from its own
// build folder, which the user may write, keeps the folder of the executable; an installed copy (its
// executable in one of `installBinDirs`, the program folders of the install prefix and of the package)
// and a copy in a folder the user may not write use "pinkeys" in the user's data folder: $XDG_DATA_HOME,
// or ~/.local/share when that is unset or not an absolute path. An installed copy never uses its own
// folder, even when it may write there (root and /usr/bin). Pure: the caller looks at the file system
// and the environment, and makes the folder.
QString DefaultAppDir(const QString& executableDir, bool executableDirWritable, const QStringList& installBinDirs,
                      const QString& xdgDataHome, const QString& homeDir);

// The program folders an installed copy of this build lies in, resolved through symbolic links.
QStringList InstallBinDirs();

} // namespace pinkeys
