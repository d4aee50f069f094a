/*
 * Starts programs directly in the calling thread and passes items to the application's thread for
 * opening.
 */
#include "platform/linux/DesktopProgramLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMetaObject>
#include <QProcess>
#include <QUrl>

namespace pinkeys {

bool DesktopProgramLauncher::startProgram(const QString& commandLine, QString* error) {
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) {
        if (error)
            *error = QStringLiteral("no program given");
        return false;
    }
    // Leaves only the arguments in the list: "tool a b" gives the program tool with a and b.
    const QString program = arguments.takeFirst();
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // A detached program keeps running after the local QProcess is destroyed.
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

void DesktopProgramLauncher::openItem(const QString& item) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued, so the call returns before anything is opened; the item is captured by value because
    // the caller's string may be gone by then.
    QMetaObject::invokeMethod(
        app,
        [item] {
            const QUrl url = QUrl::fromUserInput(item, QDir::currentPath());
            if (url.isValid())
                QDesktopServices::openUrl(url);
        },
        Qt::QueuedConnection);
}

} // namespace pinkeys
