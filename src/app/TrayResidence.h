#pragma once

#include <QIcon>
#include <QObject>

namespace pinkeys {

class Dialogs;
class LockCover;
class TForm1;
class TPasswordDlg;
class TrayIcon;
class UnlockPassword;

// The tool's life in the tray and the locked restore of its main window.
// - The tray icon shows the application's icon from start() to the end of the program.
// - A minimise command (the window's minimise button, the desktop) takes the tool to the tray: the
//   window is hidden, only the icon remains. Where the desktop has no tray, the window stays minimised
//   on the taskbar instead, and the first such minimise logs why.
// - A double-click on the icon with any button, and the desktop restoring the minimised window
//   (taskbar, window manager), restore the tool, then TrayIcon1Restore runs.
// - In run-script mode TrayIcon1Restore hides the window and asks for the unlock password; only the
//   right one shows it again, on page index 4. Where the desktop has no tray, the locked window waits
//   minimised on the taskbar instead of hidden, so that a refused prompt never leaves the tool
//   unreachable. While locked the window is covered, so that nothing of it
//   can be seen however it gets mapped.
// - Only closing the main window ends the program; closing the dialogs never does.
// GUI thread only; every object given must outlive this one.
class TrayResidence : public QObject {
    Q_OBJECT
public:
    TrayResidence(TForm1& form, TrayIcon& tray, TPasswordDlg& passwordDlg, Dialogs& dialogs,
                  const UnlockPassword& unlockPassword);
    ~TrayResidence() override;

    // After FormCreate: shows the tray icon with `icon`, and locks a window that starts in run-script mode.
    void start(const QIcon& icon);

    // What the tray component does on a restore request: brings a minimised window back (one hidden by
    // the lock stays hidden), brings the tool to the foreground, then runs TrayIcon1Restore.
    void restore();
    // The locked-restore check.
    void TrayIcon1Restore();

    bool locked() const;
    bool inTray() const { return inTray_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void minimiseCommand();
    // Takes the window out of sight while it is locked: hidden where the tray icon is the way back,
    // minimised on the taskbar where the desktop has no tray.
    void putAway();
    // Before a hidden window is shown again: it comes up as shown, not minimised.
    void mapNormally();
    void lock();
    void showUnlocked();

    TForm1& form_;
    TrayIcon& tray_;
    TPasswordDlg& passwordDlg_;
    Dialogs& dialogs_;
    const UnlockPassword& unlockPassword_;
    LockCover* cover_;
    bool inTray_ = false;
    bool restoring_ = false;
    bool noHostLogged_ = false;
    bool quitOnLastWindowClosed_;
};

} // namespace pinkeys
