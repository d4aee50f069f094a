#include "ui/ScriptEditorBinding.h"

#include "automation/KeyNames.h"
#include "automation/ScriptEngine.h"
#include "automation/ScriptLine.h"
#include "core/HandlerGuard.h"
#include "core/ScriptFile.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "ui/EventHooks.h"
#include "ui/KeyEventCodes.h"
#include "ui/ScriptList.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(ScriptEditorBinding)
};

} // namespace

ScriptEditorBinding::ScriptEditorBinding(TForm1& form, ScriptEngine& engine, Dialogs& dialogs, Clock& clock,
                                         QObject* parent)
    : QObject(parent), form_(form), engine_(engine), dialogs_(dialogs), clock_(clock) {
    connect(form.btnRun, &QPushButton::clicked, this, Guarded(this, [this] { btnRunClick(); }));
    connect(
        &engine_, &ScriptEngine::pinScriptLoaded, this,
        [this](std::optional<SessionDevice::Id>, int, const ScriptLines& lines) { showPinScript(lines); });
    connect(form.Button3, &QPushButton::clicked, this, Guarded(this, [this] { Button3Click(); }));
    connect(form.btndel, &QPushButton::clicked, this, Guarded(this, [this] { btndelClick(); }));
    connect(form.btnClr, &QPushButton::clicked, this, Guarded(this, [this] { btnClrClick(); }));
    connect(form.btnload, &QPushButton::clicked, this, Guarded(this, [this] { btnloadClick(); }));
    connect(form.btnsavesc, &QPushButton::clicked, this, Guarded(this, [this] { btnsavescClick(); }));
    connect(form.cbbOp, &QComboBox::activated, this, [this](int index) { cbbOpChange(index); });
    connect(form.cbbOp->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { cbbOpChange(form_.cbbOp->findText(text, Qt::MatchFixedString)); });
    OnKeyPress(form.edtpara, [this](QKeyEvent* event) { edtparaKeyPress(*event); });
}

void ScriptEditorBinding::Button3Click() {
    form_.ListBox1->addItem(
        FormatScriptLine(form_.cbbOp->currentText(), form_.edtpara->text(), form_.edtDelay->text()));
}

void ScriptEditorBinding::btndelClick() {
    const int row = form_.ListBox1->currentRow();
    if (row < 0 || !form_.ListBox1->isRowSelected(row))
        return;
    form_.ListBox1->removeRow(row);
    // As after any removal, no line is selected, so a second click removes nothing more.
    form_.ListBox1->setCurrentRow(-1);
    form_.ListBox1->clearSelection();
}

void ScriptEditorBinding::btnClrClick() {
    form_.ListBox1->clear();
}

ScriptEditorBinding::~ScriptEditorBinding() {
    if (loader_.joinable())
        loader_.join();
}

void ScriptEditorBinding::btnloadClick() {
    if (loading_)
        return;
    const QString path = dialogs_.openFileName();
    if (path.isEmpty())
        return;
    if (loader_.joinable())
        loader_.join();
    loading_ = true;
    form_.btnload->setEnabled(false);
    // The file is read and decoded on a thread of its own: a script of megabytes, or a slow disk, holds
    // only that thread. The binding waits for it before it goes, so the queued call finds it alive.
    loader_ = std::thread([this, path] {
        std::function<void()> apply;
        try {
            apply = [this, lines = LoadScriptFile(path)] { form_.ListBox1->setLines(lines); };
        } catch (...) {
            apply = [error = std::current_exception()] { std::rethrow_exception(error); };
        }
        QMetaObject::invokeMethod(
            this,
            [this, apply = std::move(apply)] {
                loading_ = false;
                form_.btnload->setEnabled(true);
                // A load error leaves through the event loop into the error box.
                apply();
            },
            Qt::QueuedConnection);
    });
}

void ScriptEditorBinding::btnsavescClick() {
    const QString path = dialogs_.saveFileName();
    if (path.isEmpty())
        return;
    SaveScriptFile(path, form_.ListBox1->lines());
}

void ScriptEditorBinding::cbbOpChange(int itemIndex) {
    form_.edtpara->setText(DefaultParameter(itemIndex));
    if (itemIndex == static_cast<int>(ScriptOp::PressKey))
        form_.LogMessage(Text::tr("特殊按键 参数请用中括号括起来如[F10]  [ENTER]"));
}

void ScriptEditorBinding::edtparaKeyPress(const QKeyEvent& event) {
    for (int code : VirtualKeysOf(event)) {
        if (code >= 8 && code <= 255)
            keysSinceCharacter_.insert(code);
    }
    if (!TypesCharacter(event))
        return;
    const bool shift = event.modifiers().testFlag(Qt::ShiftModifier);
    const bool capsLock = CapsLockOn(event);
    for (int code : keysSinceCharacter_)
        form_.LogMessage(KeyNameOf(code, shift, capsLock));
    keysSinceCharacter_.clear();
}

void ScriptEditorBinding::btnRunClick() {
    // The run takes the lines of the click: a device's script shown meanwhile does not replace them.
    const ScriptLines lines = form_.ListBox1->lines();
    form_.btnRun->setEnabled(false);
    form_.LogMessage(Text::tr("3秒后开始演示运行"));
    const int ticket = engine_.hold();
    // The window takes no input during the countdown; device reports and other runs go on.
    const bool wasEnabled = form_.isEnabled();
    form_.setEnabled(false);
    const bool countedDown = clock_.wait(CountdownMs);
    form_.setEnabled(wasEnabled);
    if (!countedDown) {
        // The tool is quitting: the countdown's run never starts.
        engine_.dropHeld(ticket);
        form_.btnRun->setEnabled(true);
        return;
    }
    if (form_.isVisible())
        form_.Memo1->setFocus();
    try {
        engine_.startHeld(ticket, lines);
    } catch (...) {
        form_.btnRun->setEnabled(true);
        throw;
    }
    form_.btnRun->setEnabled(true);
}

// The list shows the pin's script that a device run has loaded; the focus goes to the log.
void ScriptEditorBinding::showPinScript(const ScriptLines& lines) {
    form_.ListBox1->setLines(lines);
    if (form_.isVisible())
        form_.Memo1->setFocus();
}

} // namespace pinkeys
