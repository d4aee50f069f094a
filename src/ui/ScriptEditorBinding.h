#pragma once

#include "core/ScriptLines.h"
#include "device/DeviceSession.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <set>
#include <thread>

class QKeyEvent;

namespace pinkeys {

class Clock;
class Dialogs;
class ScriptEngine;
class TForm1;

// The window's face of the script engine, on the page tspc: composes a line from cbbOp, edtpara and
// edtDelay, deletes, clears, loads and saves the lines of ListBox1, fills edtpara with an operation's
// default parameter, logs the names of the keys typed into edtpara, and runs the list from btnRun
// after a three-second countdown; a pin's script that the device runs is shown in ListBox1. The editor
// never checks a line. GUI thread only; the form, engine, dialogs and clock must outlive it.
class ScriptEditorBinding : public QObject {
    Q_OBJECT
public:
    static constexpr int CountdownMs = 3000;

    ScriptEditorBinding(TForm1& form, ScriptEngine& engine, Dialogs& dialogs, Clock& clock,
                        QObject* parent = nullptr);
    // Waits for a load in progress.
    ~ScriptEditorBinding() override;

    void Button3Click();
    void btndelClick();
    void btnClrClick();
    // Loads the chosen file off the GUI thread and then shows its lines in ListBox1; btnload is disabled
    // meanwhile. A file that cannot be read raises FileError ("Cannot open file <path>") from the event
    // loop, into the error box; the list stays.
    void btnloadClick();
    // Throws FileError ("Cannot create file <path>") when the file cannot be written; an existing file
    // stays whole.
    void btnsavescClick();
    // An item of cbbOp was selected, or its text edited: itemIndex is the selected item, or -1 when the
    // text names no item.
    void cbbOpChange(int itemIndex);
    // A key press received by edtpara: remembers its key codes; when it types a character, logs the name
    // of every key received since the previous character, in ascending code order, and forgets them.
    void edtparaKeyPress(const QKeyEvent& event);
    // Runs the lines ListBox1 holds at the click, after a three-second countdown during which the
    // window takes no input while events go on being handled; the emergency stop or the end of the
    // event loop during the countdown starts nothing.
    void btnRunClick();

private:
    void showPinScript(const ScriptLines& lines);

    TForm1& form_;
    ScriptEngine& engine_;
    Dialogs& dialogs_;
    Clock& clock_;
    std::set<int> keysSinceCharacter_;
    std::thread loader_;
    bool loading_ = false;
};

} // namespace pinkeys
