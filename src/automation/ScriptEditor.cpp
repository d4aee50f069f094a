/*
 * Wires the form's editing controls to handlers that work directly on ListBox1, which holds the
 * script while it is edited. New lines are put together from the input fields, while loading and
 * saving move the whole list. Key presses in edtpara take a separate path: their codes gather in
 * keysSinceCharacter_ until a press types a character, and only then are their names logged.
 */
#include "automation/ScriptEditor.h"

#include "automation/KeyEventCodes.h"
#include "automation/KeyNames.h"
#include "automation/ScriptLine.h"
#include "automation/ScriptList.h"
#include "core/ScriptFile.h"
#include "platform/Dialogs.h"
#include "ui/EventHooks.h"
#include "ui/HandlerGuard.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(ScriptEditor)
};

} // namespace

ScriptEditor::ScriptEditor(TForm1& form, Dialogs& dialogs) : QObject(&form), form_(form), dialogs_(dialogs) {
    connect(form.Button3, &QPushButton::clicked, this, Guarded(this, [this] { Button3Click(); }));
    connect(form.btndel, &QPushButton::clicked, this, Guarded(this, [this] { btndelClick(); }));
    connect(form.btnClr, &QPushButton::clicked, this, Guarded(this, [this] { btnClrClick(); }));
    connect(form.btnload, &QPushButton::clicked, this, Guarded(this, [this] { btnloadClick(); }));
    connect(form.btnsavesc, &QPushButton::clicked, this, Guarded(this, [this] { btnsavescClick(); }));
    connect(form.cbbOp, &QComboBox::activated, this, [this](int index) { cbbOpChange(index); });
    // textEdited reports typing, not text set by code. The match ignores case; text that names no
    // item gives -1, whose default parameter is empty, so edtpara is cleared.
    connect(form.cbbOp->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { cbbOpChange(form_.cbbOp->findText(text, Qt::MatchFixedString)); });
    OnKeyPress(form.edtpara, [this](QKeyEvent* event) { edtparaKeyPress(*event); });
}

void ScriptEditor::Button3Click() {
    form_.ListBox1->addItem(
        FormatScriptLine(form_.cbbOp->currentText(), form_.edtpara->text(), form_.edtDelay->text()));
}

void ScriptEditor::btndelClick() {
    const int row = form_.ListBox1->currentRow();
    // A current row can remain without being selected, so both are checked.
    if (row < 0 || !form_.ListBox1->item(row)->isSelected())
        return;
    // takeItem() gives up the list's ownership, so the item must be deleted here.
    delete form_.ListBox1->takeItem(row);
    // As after any removal, no line is selected, so a second click removes nothing more.
    form_.ListBox1->setCurrentRow(-1);
    form_.ListBox1->clearSelection();
}

void ScriptEditor::btnClrClick() {
    form_.ListBox1->clear();
}

void ScriptEditor::btnloadClick() {
    const QString path = dialogs_.openFileName();
    if (path.isEmpty())
        return;
    // The file is read before the list is touched, so a throw leaves the old lines in place.
    SetScriptListLines(*form_.ListBox1, LoadScriptFile(path));
}

void ScriptEditor::btnsavescClick() {
    const QString path = dialogs_.saveFileName();
    if (path.isEmpty())
        return;
    SaveScriptFile(path, ScriptListLines(*form_.ListBox1));
}

void ScriptEditor::cbbOpChange(int itemIndex) {
    form_.edtpara->setText(DefaultParameter(itemIndex));
    // Holds only while the items of cbbOp stand in the order of the ScriptOp values.
    if (itemIndex == static_cast<int>(ScriptOp::PressKey))
        form_.LogMessage(Text::tr("特殊按键 参数请用中括号括起来如[F10]  [ENTER]"));
}

void ScriptEditor::edtparaKeyPress(const QKeyEvent& event) {
    for (int code : VirtualKeysOf(event)) {
        if (code >= 8 && code <= 255)
            keysSinceCharacter_.insert(code);
    }
    if (!TypesCharacter(event))
        return;
    const bool shift = event.modifiers().testFlag(Qt::ShiftModifier);
    const bool capsLock = CapsLockOn(event);
    // Shift and Caps Lock come from the press that typed the character and apply to every gathered
    // code; a key pressed repeatedly is named once.
    for (int code : keysSinceCharacter_)
        form_.LogMessage(KeyNameOf(code, shift, capsLock));
    keysSinceCharacter_.clear();
}

} // namespace pinkeys
