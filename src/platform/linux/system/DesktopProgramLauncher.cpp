#include "platform/linux/system/DesktopProgramLauncher.h"

#include <QProcess>

namespace pinkeys {

bool DesktopProgramLauncher::startProgram(const QString& commandLine, QString* error) {
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) {
        if (error)
            *error = QStringLiteral("no program given");
        return false;
    }
    const QString program = arguments.takeFirst();
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

void DesktopProgramLauncher::openItem(const QString& item) {
    // The desktop's opener picks the program for the file, folder or address; it is given the item as
    // one argument, never through a shell.
    QProcess::startDetached(QStringLiteral("xdg-open"), {item});
}

} // namespace pinkeys
