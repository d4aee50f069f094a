/*
 * Resolves one base directory, an override kept in a function-local static or else the
 * executable's, and looks for marker files in it.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace pinkeys {
namespace {
QString& Override() {
    static QString dir;
    return dir;
}
} // namespace

QString AppDir() {
    QString dir = Override().isEmpty() ? QCoreApplication::applicationDirPath() : Override();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

void SetAppDirOverride(const QString& dir) {
    // A relative path is made absolute here, so a later change of the working directory does not
    // move it.
    Override() = dir.isEmpty() ? QString() : QFileInfo(dir).absoluteFilePath();
}

bool RunScriptMode() {
    return QFileInfo::exists(AppDir() + QStringLiteral("RUNSC"));
}

bool ProductMode() {
    return QFileInfo::exists(AppDir() + QStringLiteral(".key"));
}

} // namespace pinkeys
