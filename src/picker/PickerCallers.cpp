/*
 * Connects two controls of the main window to the screen picker. Both handlers run the picker
 * modally and pass edtpara in the context, so a click pick started from the button writes edtpara
 * too.
 */
#include "picker/PickerCallers.h"

#include "core/ScriptOperation.h"
#include "picker/RunScreenPicker.h"
#include "ui/EventHooks.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace pinkeys {

PickerCallers::PickerCallers(TForm1& form, Dialogs& dialogs, Clock& clock, ScreenCapture& screen)
    : QObject(&form), form_(form), dialogs_(dialogs), clock_(clock), screen_(screen) {
    connect(form.btnGetXY, &QPushButton::clicked, this, &PickerCallers::btnGetXYClick);
    OnClick(form.edtpara, [this] { edtparaClick(); });
}

void PickerCallers::btnGetXYClick() {
    const QPoint p = RunScreenPicker(tr("请移动到目标位置后点击屏幕选择坐标"),
                                     {form_, *form_.edtpara, screen_, dialogs_}, clock_);
    // Reached however the picker closed, so a cancelled pick also overwrites both fields with the
    // picker's last point.
    form_.edtabsx->setText(QString::number(p.x()));
    form_.edtabsy->setText(QString::number(p.y()));
}

void PickerCallers::edtparaClick() {
    if (!AsksForScreenPosition(form_.cbbOp->currentText()))
        return;
    // A click pick writes edtpara itself; the returned point is not needed here.
    RunScreenPicker(tr("请点击屏幕选择坐标"), {form_, *form_.edtpara, screen_, dialogs_}, clock_);
}

} // namespace pinkeys
