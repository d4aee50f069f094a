#pragma once

#include <QString>

namespace pinkeys {

// The app folder (marker files, pin script files) when no --app-dir is given. A build run from its own
// build folder, which the user may write, keeps the folder of the executable; an installed build, whose
// folder the user may not write, uses "pinkeys" in the user's data folder: $XDG_DATA_HOME, or
// ~/.local/share when that is unset or not an absolute path. Pure: the caller looks at the file system
// and the environment, and makes the folder.
QString DefaultAppDir(const QString& executableDir, bool executableDirWritable, const QString& xdgDataHome,
                      const QString& homeDir);

} // namespace pinkeys
