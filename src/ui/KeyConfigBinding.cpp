/*
 * Turns a click on Button1 into a programmed pin and resets rival choices on the tabs when one is
 * made. The click copies the controls into a KeyConfigSettings, has PinProgrammer::encode make an
 * outcome of it, writes changed values back into the controls and hands the outcome to program.
 * The handlers that reset choices treat item 0 of a group as its neutral entry. btnpi starts the
 * batch, whose running state in turn disables the button.
 */
#include "ui/KeyConfigBinding.h"

#include "core/HandlerGuard.h"
#include "keyconfig/PinBatch.h"
#include "keyconfig/PinProgrammer.h"
#include "platform/Dialogs.h"
#include "ui/EventHooks.h"
#include "ui/RadioGroup.h"
#include "ui/ScriptList.h"
#include "ui/TForm1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace pinkeys {
namespace {

// The radio button checked among `choices`, or Unselected.
MoveChoice CheckedChoice(std::initializer_list<std::pair<QRadioButton*, MoveChoice>> choices) {
    for (const auto& [button, choice] : choices) {
        if (button->isChecked())
            return choice;
    }
    return MoveChoice::Unselected;
}

} // namespace

KeyConfigBinding::KeyConfigBinding(TForm1& form, PinProgrammer& programmer, PinBatch& batch, Dialogs& dialogs,
                                   QObject* parent)
    : QObject(parent), form_(form), programmer_(programmer), batch_(batch), dialogs_(dialogs) {
    connect(form.Button1, &QPushButton::clicked, this, Guarded(this, [this] { Button1Click(); }));
    connect(form.RadioGroup1, &RadioGroup::clicked, this, &KeyConfigBinding::RadioGroup1Click);
    connect(form.rgfn, &RadioGroup::clicked, this, &KeyConfigBinding::rgfnClick);
    connect(form.btnpi, &QPushButton::clicked, this, &KeyConfigBinding::btnpiClick);
    connect(&batch_, &PinBatch::runningChanged, form.btnpi,
            [this](bool running) { form_.btnpi->setEnabled(!running); });
    for (RadioGroup* group : {form.rgmouse, form.rbabsmouse, form.rgJoykey})
        connect(group, &RadioGroup::clicked, this, &KeyConfigBinding::rgmouseClick);
    for (QWidget* box : {form.GroupBox3, form.GroupBox4})
        OnClick(box, [this] { GroupBox3Click(); });
    // Keys that type nothing (arrows, modifiers) are no choice of a character.
    OnKeyPress(form.edtInput, [this](QKeyEvent* event) {
        if (!event->text().isEmpty())
            edtInputKeyPress();
    });
}

// Reads all the tabs, not just the open one; pageIndex tells which one is open. Texts are taken as
// typed, without conversion, so a malformed number does not show up here.
KeyConfigSettings KeyConfigBinding::readSettings() const {
    KeyConfigSettings settings;
    settings.pinIndex = form_.cbbPIN->currentIndex();
    // isVisibleTo asks whether the selector would show along with the form, which is no longer so
    // once the Infrared board has hidden it; isVisible would also be false while the form itself
    // is not shown.
    settings.pinSelectorVisible = form_.cbbPIN->isVisibleTo(&form_);
    settings.triggerIndex = form_.cbbkbdtype->currentIndex();
    settings.irCode = form_.edtIRcode->text();
    settings.pageIndex = form_.PageControl1->currentIndex();
    settings.ctrl = form_.chkCtrl->isChecked();
    settings.shift = form_.chkShift->isChecked();
    settings.alt = form_.chkAlt->isChecked();
    settings.win = form_.chkWin->isChecked();
    settings.input = form_.edtInput->text();
    settings.specialKeyIndex = form_.RadioGroup1->itemIndex();
    settings.functionKeyIndex = form_.rgfn->itemIndex();
    settings.hid = form_.edtHID->text();
    settings.consumerIndex = form_.rgmm->itemIndex();
    settings.customConsumer = form_.edtmmhid->text();
    settings.keyString = form_.edtStr->text();

    MouseTabSettings& mouse = settings.mouse;
    mouse.buttonIndex = form_.rgmouse->itemIndex();
    // Movement and wheel are one choice on this tab, so a snapshot holds one or the other. The
    // absolute tab below reads its wheel choice separately and can hold both.
    mouse.move = CheckedChoice({{form_.rbmovenone, MoveChoice::None},
                                {form_.rbleft, MoveChoice::Left},
                                {form_.rbright, MoveChoice::Right},
                                {form_.rbup, MoveChoice::Up},
                                {form_.rbdown, MoveChoice::Down},
                                {form_.rbupwheel, MoveChoice::WheelUp},
                                {form_.rbdownwheel, MoveChoice::WheelDown}});
    mouse.up = form_.edtup->text();
    mouse.down = form_.edtdown->text();
    mouse.left = form_.edtleft->text();
    mouse.right = form_.edtright->text();
    mouse.wheelUp = form_.edtupwheel->text();
    mouse.wheelDown = form_.edtdownwheel->text();

    AbsPointerTabSettings& abs = settings.absPointer;
    abs.buttonIndex = form_.rbabsmouse->itemIndex();
    abs.move = CheckedChoice({{form_.rbabsmovenone, MoveChoice::None},
                              {form_.rbabsleft, MoveChoice::Left},
                              {form_.rbabsright, MoveChoice::Right},
                              {form_.rbabsup, MoveChoice::Up},
                              {form_.rbabsdown, MoveChoice::Down}});
    abs.up = form_.edtabsup->text();
    abs.down = form_.edtabsdown->text();
    abs.left = form_.edtabsleft->text();
    abs.right = form_.edtabsright->text();
    abs.wheel = CheckedChoice({{form_.rbabsnone, MoveChoice::None},
                               {form_.rbAbsUpWheel, MoveChoice::WheelUp},
                               {form_.rbAbsDownWheel, MoveChoice::WheelDown}});
    abs.wheelUp = form_.edtAbsUpWheel->text();
    abs.wheelDown = form_.edtAbsDownWheel->text();
    abs.absolute = form_.chkabsmove->isChecked();
    abs.x = form_.edtabsx->text();
    abs.y = form_.edtabsy->text();
    abs.screenWidth = form_.edtScrW->text();
    abs.screenHeight = form_.edtScrH->text();

    JoystickTabSettings& joystick = settings.joystick;
    joystick.buttonIndex = form_.rgJoykey->itemIndex();
    joystick.x = form_.edtJoyX->text();
    joystick.y = form_.edtJoyY->text();
    joystick.z = form_.edtJoyZ->text();

    settings.script = form_.ListBox1->lines();
    settings.uiIsChinese = form_.uiIsChinese();
    return settings;
}

void KeyConfigBinding::Button1Click() {
    const KeyConfigOutcome outcome = PinProgrammer::encode(readSettings());
    // An outcome with a message stops here: the controls stay as they were and nothing is
    // programmed.
    if (!outcome.message.isEmpty()) {
        dialogs_.message(outcome.message);
        return;
    }
    // These updates come before program, so the controls show the encoded values even when it ends
    // with an error.
    if (outcome.newHid)
        form_.edtHID->setText(*outcome.newHid);
    if (outcome.newMovement)
        movementField(outcome.newMovement->field)->setText(outcome.newMovement->text);
    if (outcome.resetKeyboardKeys) {
        form_.rgfn->setItemIndex(0);
        form_.RadioGroup1->setItemIndex(0);
    }
    programmer_.program(outcome);
}

void KeyConfigBinding::btnpiClick() {
    batch_.start();
}

void KeyConfigBinding::RadioGroup1Click() {
    // Going back to the neutral item is no choice of a key, so the character, function key and
    // mouse button keep their values.
    if (form_.RadioGroup1->itemIndex() == 0)
        return;
    form_.edtInput->clear();
    form_.rgfn->setItemIndex(0);
    form_.rgmouse->setItemIndex(0);
}

void KeyConfigBinding::rgfnClick() {
    // A negative index counts as no choice too. For item 3, say, the three rivals are cleared and
    // rgfn stays on 3.
    if (form_.rgfn->itemIndex() <= 0)
        return;
    form_.rgmouse->setItemIndex(0);
    form_.RadioGroup1->setItemIndex(0);
    form_.edtInput->clear();
}

// Runs from the key hook before edtInput takes the character, so the field still holds its old
// text here. Unlike the two handlers above, this one leaves rgmouse alone.
void KeyConfigBinding::edtInputKeyPress() {
    form_.RadioGroup1->setItemIndex(0);
    form_.rgfn->setItemIndex(0);
}

// Counterpart of GroupBox3Click: here a chosen mouse button takes the movement back, there a
// movement takes the button back. The test looks at rgmouse whichever of the three groups was
// clicked, so a click in rgJoykey changes nothing while rgmouse is on item 0.
void KeyConfigBinding::rgmouseClick() {
    if (form_.rgmouse->itemIndex() <= 0)
        return;
    form_.edtInput->clear();
    form_.rbmovenone->setChecked(true);
}

void KeyConfigBinding::GroupBox3Click() {
    // With rbmovenone selected there is no movement to rival the mouse button, so the button
    // stays.
    if (!form_.rbmovenone->isChecked())
        form_.rgmouse->setItemIndex(0);
}

// Finds the edit that Button1Click writes a changed movement into, for instance edtabsleft for
// AbsLeft.
QLineEdit* KeyConfigBinding::movementField(MovementField field) const {
    switch (field) {
    case MovementField::Up:
        return form_.edtup;
    case MovementField::Down:
        return form_.edtdown;
    case MovementField::Left:
        return form_.edtleft;
    case MovementField::Right:
        return form_.edtright;
    case MovementField::AbsUp:
        return form_.edtabsup;
    case MovementField::AbsDown:
        return form_.edtabsdown;
    case MovementField::AbsLeft:
        return form_.edtabsleft;
    case MovementField::AbsRight:
        return form_.edtabsright;
    }
    // The switch has no default, so that a compiler can warn about an enumerator without a case.
    // This return serves a value outside the enumeration.
    return form_.edtup;
}

} // namespace pinkeys
