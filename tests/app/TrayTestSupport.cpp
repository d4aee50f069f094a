/*
 * Builds and drives the main window, password dialog and tray residence for tests, all in
 * temporary folders. Constructing a rig redirects the app folder and destroying it lifts the
 * redirection, while start() settles the window state before the tray icon appears and the window
 * is shown.
 */
#include "TrayTestSupport.h"

#include "app/CompositionRoot.h"
#include "core/LogLine.h"
#include "platform/AppPaths.h"

#include <QFile>

namespace pinkeys {

WhenShown::WhenShown(QWidget& widget, std::function<void()> act) {
    poll_.setInterval(10);
    connect(&poll_, &QTimer::timeout, this, [this, &widget, act = std::move(act)] {
        if (!widget.isVisible() || done_)
            return;
        // Both steps come before act(), which may run an event loop of its own in which another
        // tick would call it again.
        done_ = true;
        poll_.stop();
        act();
    });
    poll_.start();
}

TrayRig::TrayRig(TrayIcon& tray)
    : eventLog(clock), form(true, eventLog),
      unlockPassword(configDir.filePath(QStringLiteral("pinkeys/pinkeys.conf")), 1000),
      residence(form, tray, passwordDlg, dialogs, unlockPassword) {
    SetAppDirOverride(appDir.path());
    // The prefix length is measured on an empty line, so cutting it off relies on every time stamp
    // being equally long.
    const qsizetype stamp = FormatLogLine(clock.now(), QString()).size();
    QObject::connect(&form, &TForm1::lineLogged, &form,
                     [this, stamp](const QString& line) { log << line.mid(stamp); });
}

TrayRig::~TrayRig() {
    SetAppDirOverride(QString());
}

void TrayRig::setRunScriptMode(bool on) {
    const QString marker = appDir.filePath(QStringLiteral("RUNSC"));
    if (on) {
        QFile file(marker);
        file.open(QIODevice::WriteOnly);
    } else {
        QFile::remove(marker);
    }
}

void TrayRig::start() {
    if (RunScriptMode())
        form.setWindowState(form.windowState() | Qt::WindowMinimized);
    residence.start(AppIcon());
    if (form.windowState() & Qt::WindowMinimized)
        form.showMinimized();
    else
        form.show();
}

} // namespace pinkeys
