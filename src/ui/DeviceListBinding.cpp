/*
 * Carries the session's state into the window and the user's choice of device back. A changed
 * device list rebuilds DevListBox, and a decoded report fills edtDevid, cbbPIN and edtIRcode and
 * switches the board's controls. In the other direction, a choice in the list ends in
 * DevListBoxClick, which calls select on the session. rebuilding_ keeps a rebuild from passing for
 * such a choice, and rowAtPress_ tells a repeated click from a change.
 */
#include "ui/DeviceListBinding.h"

#include "ui/TForm1.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace pinkeys {
namespace {

// A hidden tab keeps its index, so the page index that KeyConfigBinding::readSettings takes does
// not shift with the board.
void SetTabVisible(TForm1& form, QWidget* page, bool visible) {
    form.PageControl1->setTabVisible(form.PageControl1->indexOf(page), visible);
}

// A board value other than Pro and Infrared leaves the window as it is.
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

DeviceListBinding::DeviceListBinding(TForm1& form, DeviceSession& session, QObject* parent)
    : QObject(parent), form_(form), session_(session) {
    connect(&session_, &DeviceSession::devicesChanged, this, &DeviceListBinding::showDevices);
    connect(&session_, &DeviceSession::identityRequested, this, &DeviceListBinding::identityRequested);
    connect(&session_, &DeviceSession::reportDecoded, this,
            [this](DeviceSession::Id, const DecodedInputReport& report) { applyReport(report); });
    connect(form_.DevListBox, &QListWidget::currentRowChanged, this, &DeviceListBinding::currentRowChanged);
    connect(form_.DevListBox, &QListWidget::itemClicked, this, &DeviceListBinding::itemClicked);
    // Mouse events on the entries arrive at the viewport, not at the list itself.
    form_.DevListBox->viewport()->installEventFilter(this);
    connect(form_.btnReadDEVID, &QPushButton::clicked, this, &DeviceListBinding::btnReadDEVIDClick);
}

void DeviceListBinding::showDevices() {
    // clear and setCurrentRow can both emit currentRowChanged; the flag keeps that from calling
    // select, and its old value returns on every way out.
    const QScopedValueRollback<bool> rebuilding(rebuilding_, true);
    form_.DevListBox->clear();
    form_.edtDevid->clear();
    for (const SessionDevice& device : session_.devices())
        form_.DevListBox->addItem(
            QString::asprintf("Device VID=%04X PID=%04X  SID:", device.vendorId, device.productId) +
            device.serial);
    form_.DevListBox->setCurrentRow(session_.currentIndex());
}

void DeviceListBinding::identityRequested(DeviceSession::Id device) {
    const SessionDevice* current = session_.current();
    // A request to a device that is not the current one leaves edtDevid alone.
    if (current != nullptr && current->id == device)
        form_.edtDevid->clear();
}

void DeviceListBinding::applyReport(const DecodedInputReport& report) {
    // An empty optional leaves its control untouched, so a report overwrites just the fields it
    // carries.
    if (report.devidText)
        form_.edtDevid->setText(*report.devidText);
    ApplyBoard(form_, report.board);
    if (report.pinIndex)
        form_.cbbPIN->setCurrentIndex(*report.pinIndex);
    if (report.irCodeText)
        form_.edtIRcode->setText(*report.irCodeText);
}

void DeviceListBinding::btnReadDEVIDClick() {
    form_.edtDevid->clear();
    session_.requestIdentity();
}

void DeviceListBinding::DevListBoxClick() {
    session_.select(form_.DevListBox->currentRow());
}

// A change of the current entry by the user, whatever the input; the rebuild logs by itself.
void DeviceListBinding::currentRowChanged() {
    if (!rebuilding_)
        DevListBoxClick();
}

// A click that made another entry current was logged as that change; a click on the entry that was
// current already is logged here.
void DeviceListBinding::itemClicked() {
    if (form_.DevListBox->currentRow() == rowAtPress_)
        DevListBoxClick();
}

bool DeviceListBinding::eventFilter(QObject* watched, QEvent* event) {
    // The filter runs before the list handles the press, so this is still the old row. With row 0
    // current, a click on row 2 stores 0, which no longer matches in itemClicked; a second click
    // stores 2, matches, and selects again.
    if (watched == form_.DevListBox->viewport() && event->type() == QEvent::MouseButtonPress)
        rowAtPress_ = form_.DevListBox->currentRow();
    return false;
}

} // namespace pinkeys
