/*
 * Copies the window's controls into a settings snapshot, has EncodeKeyConfig turn it into an
 * outcome, and applies that outcome to the form, the device link and the pin slots in a fixed
 * order. The other click and key handlers reset rival key sources on the form, because the
 * keyboard encoder ranks those sources instead of combining them.
 */
#include "keyconfig/KeyConfigController.h"

#include "device/DeviceLink.h"
#include "keyconfig/KeyConfigEncoder.h"
#include "platform/Dialogs.h"
#include "ui/EventHooks.h"
#include "ui/HandlerGuard.h"
#include "ui/RadioGroup.h"
#include "ui/TForm1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace pinkeys {

KeyConfigController::KeyConfigController(TForm1& form, DeviceLink& link, PinSlots& pinSlots, Dialogs& dialogs,
                                         Clock& clock, QObject* parent)
    : QObject(parent), form_(form), link_(link), pinSlots_(pinSlots), dialogs_(dialogs),
      batch_(form, link, pinSlots, clock, this) {
    connect(form.Button1, &QPushButton::clicked, this, Guarded(this, [this] { Button1Click(); }));
    connect(form.RadioGroup1, &RadioGroup::clicked, this, &KeyConfigController::RadioGroup1Click);
    connect(form.rgfn, &RadioGroup::clicked, this, &KeyConfigController::rgfnClick);
    connect(form.btnpi, &QPushButton::clicked, this, &KeyConfigController::btnpiClick);
    // Keys that type nothing (arrows, modifiers) are no choice of a character.
    OnKeyPress(form.edtInput, [this](QKeyEvent* event) {
        if (!event->text().isEmpty())
            edtInputKeyPress();
    });
}

KeyConfigSettings KeyConfigController::readSettings() const {
    KeyConfigSettings settings;
    settings.pinIndex = form_.cbbPIN->currentIndex();
    // Asks whether the selector would show if the form did, so the answer does not depend on the
    // form itself being on screen.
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
    settings.uiIsChinese = form_.uiIsChinese();
    return settings;
}

void KeyConfigController::Button1Click() {
    const KeyConfigOutcome outcome = EncodeKeyConfig(readSettings());
    if (!outcome.message.isEmpty()) {
        dialogs_.message(outcome.message);
        return;
    }
    // EncodeKeyboardTab parses this field on a later click that has no key and no modifier chosen.
    if (outcome.newHid)
        form_.edtHID->setText(*outcome.newHid);
    for (qsizetype i = 0; i < outcome.linesBeforeSend; ++i)
        form_.LogMessage(outcome.log[i]);
    if (outcome.error)
        throw *outcome.error;
    if (outcome.send) {
        const KeyConfigReport::Image image = outcome.report.image();
        link_.SendReport(image.data(), KeyConfigReport::Size);
    }
    // When nothing is sent, linesBeforeSend equals the log's size and this loop adds no line.
    for (qsizetype i = outcome.linesBeforeSend; i < outcome.log.size(); ++i)
        form_.LogMessage(outcome.log[i]);
    // Independent of the send: a mouse button is sent but not stored, a page without an encoder is
    // stored but not sent.
    if (outcome.store)
        pinSlots_.store(outcome.storeSlot, outcome.report);
}

// EncodeKeyboardTab tries edtInput before RadioGroup1, so a character left there would win over
// the special key just chosen.
void KeyConfigController::RadioGroup1Click() {
    if (form_.RadioGroup1->itemIndex() == 0)
        return;
    form_.edtInput->clear();
    form_.rgfn->setItemIndex(0);
    form_.rgmouse->setItemIndex(0);
}

// The function key ranks last in EncodeKeyboardTab, so both other sources must be emptied for it
// to take effect.
void KeyConfigController::rgfnClick() {
    if (form_.rgfn->itemIndex() <= 0)
        return;
    form_.rgmouse->setItemIndex(0);
    form_.RadioGroup1->setItemIndex(0);
    form_.edtInput->clear();
}

// A character without a key, such as '~', makes the encoder fall back to the two groups; resetting
// them keeps an earlier choice from being used instead.
void KeyConfigController::edtInputKeyPress() {
    form_.RadioGroup1->setItemIndex(0);
    form_.rgfn->setItemIndex(0);
}

} // namespace pinkeys
