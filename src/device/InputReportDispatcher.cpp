/*
 * Carries a report from the device to the window. The raw bytes are logged first, then the
 * decoder's result is applied field by field: device ID, log lines, board layout, pin selection,
 * infrared code. The pin script callback runs last, so it finds the window already updated.
 * Optional fields that are unset leave their widgets as they are.
 */
#include "device/InputReportDispatcher.h"

#include "core/TextUtil.h"
#include "device/InputReportDecoder.h"
#include "platform/AppPaths.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace pinkeys {
namespace {

// Looks the tab up by its page, so callers do not depend on the order of the tabs.
void SetTabVisible(TForm1& form, QWidget* page, bool visible) {
    form.PageControl1->setTabVisible(form.PageControl1->indexOf(page), visible);
}

// Any other board value changes nothing, so reports that do not identify a board keep the current
// layout.
void ApplyBoard(TForm1& form, DecodedInputReport::Board board) {
    if (board == DecodedInputReport::Board::Pro) {
        SetTabVisible(form, form.tsjoy, true);
        SetTabVisible(form, form.tsabsmouse, true);
        SetTabVisible(form, form.tspc, true);
        SetTabVisible(form, form.tsmouse, false);
    } else if (board == DecodedInputReport::Board::Infrared) {
        form.cbbPIN->setVisible(false);
        form.Label10->setVisible(false);
        form.cbbkbdtype->setVisible(false);
        form.btnSetdef->setVisible(true);
        form.edtIRcode->setVisible(true);
        form.Label18->setVisible(true);
        SetTabVisible(form, form.tsjoy, false);
        SetTabVisible(form, form.tsabsmouse, false);
        SetTabVisible(form, form.tspc, false);
        SetTabVisible(form, form.TabSheet3, false);
    }
}

} // namespace

InputReportDispatcher::InputReportDispatcher(TForm1& form) : form_(form) {}

void InputReportDispatcher::setRunPinScript(std::function<void(int)> runPinScript) {
    runPinScript_ = std::move(runPinScript);
}

void InputReportDispatcher::HandleInputReport(HidDevice& /*device*/, std::uint8_t reportId,
                                              const std::uint8_t* data, int count) {
    // Done before the raw log line and the decoder, which both take this count along with the
    // pointer; null data with a positive count would otherwise be read.
    if (data == nullptr || count < 0)
        count = 0;
    if (ProductMode())
        form_.LogMessage(QStringLiteral("R ") + HexBytes(&reportId, 1) + QLatin1Char(' ') +
                         HexBytes(data, count));

    const DecodedInputReport decoded =
        DecodeInputReport(InputReport::FromBytes(reportId, data, count), form_.uiIsChinese());
    if (decoded.devidText)
        form_.edtDevid->setText(*decoded.devidText);
    for (const QString& line : decoded.logLines)
        form_.LogMessage(line);
    ApplyBoard(form_, decoded.board);
    if (decoded.pinIndex)
        form_.cbbPIN->setCurrentIndex(*decoded.pinIndex);
    if (decoded.irCodeText)
        form_.edtIRcode->setText(*decoded.irCodeText);
    // The callback is tested because calling an empty std::function throws.
    if (decoded.runPinScript && runPinScript_)
        runPinScript_(*decoded.runPinScript);
}

} // namespace pinkeys
