#include "app/TrayResidence.h"

#include "app/LockCover.h"
#include "app/TPasswordDlg.h"
#include "app/UnlockPassword.h"
#include "core/TextUtil.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/TrayIcon.h"
#include "platform/linux/x11/X11WindowHints.h"
#include "ui/TForm1.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QWindowStateChangeEvent>

namespace pinkeys {
namespace {

// The page the window shows after the right password: "字符串（多键）".
constexpr int UnlockedPageIndex = 4;

} // namespace

TrayResidence::TrayResidence(TForm1& form, TrayIcon& tray, TPasswordDlg& passwordDlg, Dialogs& dialogs,
                             const UnlockPassword& unlockPassword)
    : form_(form), tray_(tray), passwordDlg_(passwordDlg), dialogs_(dialogs), unlockPassword_(unlockPassword),
      cover_(new LockCover(&form)), quitOnLastWindowClosed_(QGuiApplication::quitOnLastWindowClosed()) {
    // A message box or the password dialog closed while the window is in the tray is the last window
    // closed; the program ends only when the main window is closed.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    form_.installEventFilter(this);
    connect(&tray_, &TrayIcon::doubleClicked, this, &TrayResidence::restore);
}

TrayResidence::~TrayResidence() {
    form_.removeEventFilter(this);
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed_);
}

void TrayResidence::start(const QIcon& icon) {
    tray_.show(icon);
    if (RunScriptMode())
        lock();
}

bool TrayResidence::locked() const {
    return cover_->covering();
}

bool TrayResidence::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &form_)
        return false;
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool wasMinimised = change->oldState().testFlag(Qt::WindowMinimized);
        const bool minimised = form_.windowState().testFlag(Qt::WindowMinimized);
        if (!wasMinimised && minimised && form_.isVisible() && !restoring_) {
            QMetaObject::invokeMethod(this, &TrayResidence::minimiseCommand, Qt::QueuedConnection);
        } else if (wasMinimised && !minimised && !restoring_ && form_.isVisible()) {
            // The desktop has brought the minimised window back: a restore command. A locked window
            // goes out of sight at once; an unlocked one counts unless it is minimised again by the
            // time the restore runs.
            const bool wasLocked = locked();
            if (wasLocked)
                putAway();
            QMetaObject::invokeMethod(
                this,
                [this, wasLocked] {
                    if (wasLocked || !form_.isMinimized())
                        restore();
                },
                Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::Close) {
        // Once the close has gone through, the window is hidden and the program ends.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!form_.isVisible())
                    QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }
    return false;
}

void TrayResidence::minimiseCommand() {
    if (!form_.isMinimized() || !form_.isVisible())
        return;
    if (RunScriptMode())
        lock();
    if (tray_.hostAvailable()) {
        inTray_ = true;
        form_.hide();
        return;
    }
    if (!noHostLogged_) {
        noHostLogged_ = true;
        form_.LogMessage(tr("桌面没有系统托盘，窗口最小化到任务栏"));
    }
}

void TrayResidence::restore() {
    if (passwordDlg_.isVisible()) {
        passwordDlg_.raise();
        passwordDlg_.activateWindow();
        return;
    }
    {
        const QScopedValueRollback<bool> guard(restoring_, true);
        const bool away = inTray_ || form_.isMinimized();
        inTray_ = false;
        if (locked()) {
            // A locked window stays minimised until it is shown: on X11, leaving the minimised state
            // maps the window.
            putAway();
        } else {
            mapNormally();
            if (form_.isMinimized())
                form_.setWindowState(form_.windowState() & ~Qt::WindowMinimized);
            if (away)
                form_.show();
            if (form_.isVisible()) {
                form_.raise();
                form_.activateWindow();
            }
        }
    }
    TrayIcon1Restore();
}

void TrayResidence::TrayIcon1Restore() {
    if (!RunScriptMode()) {
        // A window that the lock hid comes back once no password is asked for.
        if (locked())
            showUnlocked();
        return;
    }
    lock();
    putAway();
    passwordDlg_.Password->clear();
    const int result = passwordDlg_.exec();
    const QString typed = TrimControl(passwordDlg_.Password->text());
    passwordDlg_.Password->clear();
    if (result != QDialog::Accepted) {
        putAway();
        return;
    }
    const PasswordCheck check = unlockPassword_.check(typed);
    if (check == PasswordCheck::Match) {
        form_.PageControl1->setCurrentIndex(UnlockedPageIndex);
        showUnlocked();
        return;
    }
    if (check == PasswordCheck::Damaged)
        form_.LogMessage(tr("解锁密码设置已损坏，请用 pinkeys --set-unlock-password 重新设置"));
    dialogs_.message(tr("密码不正确"));
    putAway();
}

void TrayResidence::putAway() {
    if (tray_.hostAvailable()) {
        form_.hide();
        return;
    }
    // Without a tray the taskbar button is the only way back to the window.
    const QScopedValueRollback<bool> guard(restoring_, true);
    if (!form_.isVisible())
        form_.showMinimized();
    else if (!form_.isMinimized())
        form_.setWindowState(form_.windowState() | Qt::WindowMinimized);
}

void TrayResidence::mapNormally() {
    // The window may have been restored by the desktop since it was shown minimised (the toolkit then
    // keeps the minimised start in its hints), or leaving the minimised state may map it before the
    // toolkit updates them: either way the window manager would minimise the window it maps again.
    if (!form_.isVisible() && QGuiApplication::platformName() == QStringLiteral("xcb"))
        SetX11InitialStateNormal(form_.winId());
}

void TrayResidence::lock() {
    cover_->cover();
}

void TrayResidence::showUnlocked() {
    const QScopedValueRollback<bool> guard(restoring_, true);
    cover_->uncover();
    inTray_ = false;
    mapNormally();
    if (form_.isMinimized())
        form_.setWindowState(form_.windowState() & ~Qt::WindowMinimized);
    form_.show();
    form_.raise();
    form_.activateWindow();
}

} // namespace pinkeys
