#pragma once

#include "keyconfig/KeyConfigOutcome.h"
#include "keyconfig/KeyConfigSettings.h"

#include <QObject>

class QLineEdit;

namespace pinkeys {

class Dialogs;
class PinBatch;
class PinProgrammer;
class TForm1;

// The window's face of the pin configuration: Button1 (one pin from the active page, read into a
// settings snapshot and programmed into the current device), the keyboard tab's key sources kept
// apart, and btnpi (all stored pins again, disabled while the batch runs). Connects itself to those
// controls. GUI thread only; the form, programmer, batch and dialogs must outlive it.
class KeyConfigBinding : public QObject {
    Q_OBJECT
public:
    KeyConfigBinding(TForm1& form, PinProgrammer& programmer, PinBatch& batch, Dialogs& dialogs,
                     QObject* parent = nullptr);

    // Builds the selected pin's configuration from the active page, then sends, logs and stores it as
    // the page's path says. A typed number that does not convert ends the click with ConversionError, a
    // screen size of 0 with DivisionByZeroError, after the lines logged before it; nothing is sent or
    // stored then. A pin script file that cannot be written ends the click with FileError after the
    // send; the slot is not stored then.
    void Button1Click();
    // A special key chosen: empties edtInput and puts rgfn and rgmouse back on "无".
    void RadioGroup1Click();
    // A function key chosen: empties edtInput and puts RadioGroup1 and rgmouse back on "无".
    void rgfnClick();
    // A character typed into edtInput: puts RadioGroup1 and rgfn back on "无".
    void edtInputKeyPress();
    // A click on any of the button groups rgmouse, rbabsmouse and rgJoykey: when rgmouse has a button
    // chosen, empties edtInput and selects rbmovenone.
    void rgmouseClick();
    // A click on the group box GroupBox3 or GroupBox4 itself: unless rbmovenone is selected, puts
    // rgmouse back on "无".
    void GroupBox3Click();
    // Starts the batch; does nothing while one runs.
    void btnpiClick();

    // The settings Button1Click reads, as the controls hold them now.
    KeyConfigSettings readSettings() const;

private:
    QLineEdit* movementField(MovementField field) const;

    TForm1& form_;
    PinProgrammer& programmer_;
    PinBatch& batch_;
    Dialogs& dialogs_;
};

} // namespace pinkeys
