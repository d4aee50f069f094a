#pragma once

#include <QString>

namespace pinkeys {

// The directory that holds the marker files and the per-pin script files, with a trailing '/':
// the directory of the running executable, or the one given with --app-dir. Computed anew at each call.
QString AppDir();
// An empty text returns to the executable's directory.
void SetAppDirOverride(const QString& dir);

// Run-script mode: AppDir() + "RUNSC" exists at this moment.
bool RunScriptMode();
// Product mode: AppDir() + ".key" exists at this moment.
bool ProductMode();

} // namespace pinkeys
