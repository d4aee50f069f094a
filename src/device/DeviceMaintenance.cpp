#include "device/DeviceMaintenance.h"

#include "device/DeviceLink.h"
#include "device/MaintenanceReports.h"
#include "ui/EventHooks.h"
#include "ui/HandlerGuard.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace pinkeys {

DeviceMaintenance::DeviceMaintenance(TForm1& form, DeviceLink& link, QObject* parent)
    : QObject(parent), form_(form), link_(link) {
    const auto onClick = [this](QPushButton* button, void (DeviceMaintenance::*handler)()) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    onClick(form.btnReadKeycode, &DeviceMaintenance::btnReadKeycodeClick);
    onClick(form.btnReboot, &DeviceMaintenance::btnRebootClick);
    onClick(form.btnrestart, &DeviceMaintenance::btnrestartClick);
    onClick(form.btnSetdef, &DeviceMaintenance::btnSetdefClick);
    onClick(form.btnDFU, &DeviceMaintenance::btnDFUClick);
    onClick(form.Button2, &DeviceMaintenance::Button2Click);
    connect(form.Button4, &QPushButton::clicked, this, Guarded(this, [this] { Button4Click(); }));
    onClick(form.btnsetinputdelay, &DeviceMaintenance::btnsetinputdelayClick);
    onClick(form.btnSetEnterDelay, &DeviceMaintenance::btnSetEnterDelayClick);
    onClick(form.btnOpenCp, &DeviceMaintenance::btnOpenCpClick);
    onClick(form.btnTouch, &DeviceMaintenance::btnTouchClick);
    OnDoubleClick(form.Label6, [this] { Label6DblClick(); });
}

void DeviceMaintenance::send(const OutputReport& report) {
    link_.SendReport(report.data(), static_cast<int>(report.size()));
}

void DeviceMaintenance::btnReadKeycodeClick() {
    if (const std::optional<OutputReport> report = ReadKeycodeReport(form_.cbbPIN->currentIndex()))
        send(*report);
}

void DeviceMaintenance::btnRebootClick() {
    send(CmdRestart);
}

void DeviceMaintenance::btnrestartClick() {
    send(CmdRestart);
}

void DeviceMaintenance::btnSetdefClick() {
    send(CmdClearConfig);
}

void DeviceMaintenance::btnDFUClick() {
    send(CmdFirmwareUpdate);
}

void DeviceMaintenance::Button2Click() {
    send(CmdFirmwareUpdateBoot);
}

void DeviceMaintenance::Label6DblClick() {
    send(CmdFirmwareUpdateLabel);
}

void DeviceMaintenance::Button4Click() {
    send(LedReport(form_.edtpin->text()));
}

void DeviceMaintenance::btnsetinputdelayClick() {
    const DelayCommand command = InputDelayCommand(form_.edtkeyinputdelay->text());
    if (command.resetText)
        form_.edtkeyinputdelay->setText(*command.resetText);
    send(command.report);
}

void DeviceMaintenance::btnSetEnterDelayClick() {
    const DelayCommand command = EnterDelayCommand(form_.edtEnterDelay->text());
    if (command.resetText)
        form_.edtEnterDelay->setText(*command.resetText);
    send(command.report);
}

void DeviceMaintenance::btnOpenCpClick() {
    const QString name = QString::fromLatin1(JoystickTestProgram);
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        form_.LogMessage(tr("未找到游戏杆测试程序 %1，请安装软件包 %1").arg(name));
        return;
    }
    if (!QProcess::startDetached(program, {}))
        form_.LogMessage(tr("无法启动游戏杆测试程序 %1").arg(program));
}

} // namespace pinkeys
