/*
 * Forwards clicks on the window's maintenance controls to commands of DeviceMaintenance. The
 * constructor makes the connections; from then on each signal runs a short handler that reads the
 * form at that moment and passes on a pin index or raw text, leaving the parsing to the command.
 * The handlers keep no state of their own, and only the two delay handlers write back to the form.
 */
#include "ui/MaintenanceBinding.h"

#include "core/HandlerGuard.h"
#include "device/DeviceMaintenance.h"
#include "ui/EventHooks.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pinkeys {

MaintenanceBinding::MaintenanceBinding(TForm1& form, DeviceMaintenance& maintenance, QObject* parent)
    : QObject(parent), form_(form), maintenance_(maintenance) {
    // The handlers take no parameters, so connect drops the checked flag that clicked carries.
    const auto onClick = [this](QPushButton* button, void (MaintenanceBinding::*handler)()) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    onClick(form.btnReadKeycode, &MaintenanceBinding::btnReadKeycodeClick);
    onClick(form.btnReboot, &MaintenanceBinding::btnRebootClick);
    onClick(form.btnrestart, &MaintenanceBinding::btnrestartClick);
    onClick(form.btnSetdef, &MaintenanceBinding::btnSetdefClick);
    onClick(form.btnDFU, &MaintenanceBinding::btnDFUClick);
    onClick(form.Button2, &MaintenanceBinding::Button2Click);
    // Goes through Guarded, unlike the other buttons, because Button4Click can throw
    // ConversionError.
    connect(form.Button4, &QPushButton::clicked, this, Guarded(this, [this] { Button4Click(); }));
    onClick(form.btnsetinputdelay, &MaintenanceBinding::btnsetinputdelayClick);
    onClick(form.btnSetEnterDelay, &MaintenanceBinding::btnSetEnterDelayClick);
    onClick(form.btnOpenCp, &MaintenanceBinding::btnOpenCpClick);
    onClick(form.btnTouch, &MaintenanceBinding::btnTouchClick);
    OnDoubleClick(form.Label6, [this] { Label6DblClick(); });
}

void MaintenanceBinding::btnReadKeycodeClick() {
    // The index counts from 0: the entry "3 P15" passes 2, and an empty selection passes -1.
    maintenance_.readKeycode(form_.cbbPIN->currentIndex());
}

void MaintenanceBinding::btnRebootClick() {
    maintenance_.restart();
}

void MaintenanceBinding::btnrestartClick() {
    maintenance_.restart();
}

void MaintenanceBinding::btnSetdefClick() {
    maintenance_.clearConfig();
}

void MaintenanceBinding::btnDFUClick() {
    maintenance_.firmwareUpdate();
}

void MaintenanceBinding::Button2Click() {
    maintenance_.firmwareUpdateBoot();
}

void MaintenanceBinding::Label6DblClick() {
    maintenance_.firmwareUpdateLabel();
}

void MaintenanceBinding::Button4Click() {
    maintenance_.setLed(form_.edtpin->text());
}

void MaintenanceBinding::btnsetinputdelayClick() {
    // A returned text replaces what the user typed; an empty optional leaves the field alone.
    if (const std::optional<QString> reset = maintenance_.setInputDelay(form_.edtkeyinputdelay->text()))
        form_.edtkeyinputdelay->setText(*reset);
}

void MaintenanceBinding::btnSetEnterDelayClick() {
    if (const std::optional<QString> reset = maintenance_.setEnterDelay(form_.edtEnterDelay->text()))
        form_.edtEnterDelay->setText(*reset);
}

void MaintenanceBinding::btnOpenCpClick() {
    maintenance_.openJoystickTest();
}

} // namespace pinkeys
