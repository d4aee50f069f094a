#pragma once

#include "keyconfig/KeyConfigOutcome.h"
#include "keyconfig/KeyConfigSettings.h"
#include "keyconfig/PinBatch.h"

#include <QObject>

class QLineEdit;

namespace pinkeys {

class Clock;
class DeviceLink;
class Dialogs;
class PinSlots;
class TForm1;

// The handlers that configure pins: Button1 (one pin from the active page), the keyboard tab's key
// sources kept apart, and btnpi (all stored pins again). Connects itself to those controls. GUI thread
// only; the form, link, slots, dialogs and clock must outlive it.
class KeyConfigController : public QObject {
    Q_OBJECT
public:
    KeyConfigController(TForm1& form, DeviceLink& link, PinSlots& pinSlots, Dialogs& dialogs, Clock& clock,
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
    void btnpiClick() { batch_.btnpiClick(); }

    // The settings Button1Click reads, as the controls hold them now.
    KeyConfigSettings readSettings() const;
    bool batchRunning() const { return batch_.running(); }

private:
    QLineEdit* movementField(MovementField field) const;

    TForm1& form_;
    DeviceLink& link_;
    PinSlots& pinSlots_;
    Dialogs& dialogs_;
    PinBatch batch_;
};

} // namespace pinkeys
