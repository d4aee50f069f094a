#pragma once

#include "app/TPasswordDlg.h"
#include "app/TrayResidence.h"
#include "app/UnlockPassword.h"
#include "device/EventLog.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/ScriptedDialogs.h"
#include "ui/TForm1.h"

#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace pinkeys {

class TrayIcon;

// Runs `act` once, as soon as `widget` is shown: a test's hand in a modal dialog's own event loop.
// The polling stops with the object.
class WhenShown : public QObject {
public:
    WhenShown(QWidget& widget, std::function<void()> act);
    bool done() const { return done_; }

private:
    QTimer poll_;
    bool done_ = false;
};

// The main window, the password dialog and the tray residence over the given tray icon, with the app
// folder and the settings file in temporary folders and the log collected without time stamps. The
// window is Chinese; the unlock password is the default one.
struct TrayRig {
    explicit TrayRig(TrayIcon& tray);
    ~TrayRig();

    // Creates or deletes RUNSC in the app folder.
    void setRunScriptMode(bool on);
    // The start as the program makes it: FormCreate's minimised state in run-script mode, the tray
    // icon, the window shown.
    void start();
    int messageCount() const {
        return static_cast<int>(dialogs.texts(ScriptedDialogs::Kind::Message).size());
    }

    QTemporaryDir appDir;
    QTemporaryDir configDir;
    FakeClock clock;
    EventLog eventLog;
    TForm1 form;
    TPasswordDlg passwordDlg;
    ScriptedDialogs dialogs;
    UnlockPassword unlockPassword;
    TrayResidence residence;
    QStringList log;
};

} // namespace pinkeys
