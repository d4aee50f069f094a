#pragma once

#include <QObject>

class QAction;

namespace pinkeys {

class DeviceSession;
class Dialogs;
class EventLog;
class PinRecordStore;
class ProfileApplier;
class TForm1;

// The window's face of profiles: "save profile…" and "load profile…" in the main window's context
// menu (a right click on the window where no control has a menu of its own), so that the controls keep
// their places. Saving writes the record of what the tool programmed into the current device; loading
// checks a profile file and writes its pins into the current device with the batch's pauses.
// GUI thread only; everything passed in must outlive it.
class ProfileBinding : public QObject {
    Q_OBJECT
public:
    ProfileBinding(TForm1& form, DeviceSession& session, EventLog& log, PinRecordStore& record,
                   ProfileApplier& applier, Dialogs& dialogs, QObject* parent = nullptr);

    // Asks for a file and writes the current device's record into it; FileError when it cannot be
    // written.
    void SaveProfileClick();
    // Asks for a profile file, checks it (every problem shown, nothing sent), asks before writing a
    // profile made for another device, and starts writing it into the current device.
    void LoadProfileClick();

    QAction* actSaveProfile = nullptr;
    QAction* actLoadProfile = nullptr;

private:
    TForm1& form_;
    DeviceSession& session_;
    EventLog& log_;
    PinRecordStore& record_;
    ProfileApplier& applier_;
    Dialogs& dialogs_;
};

} // namespace pinkeys
