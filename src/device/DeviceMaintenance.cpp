/*
 * Turns maintenance requests into output reports and passes them to the session, which picks the
 * target and holds them back during a batch. Fixed commands go out as they are, while those with a
 * parameter are built first. Only the joystick test bypasses the session, by starting an external
 * program.
 */
#include "device/DeviceMaintenance.h"

#include "device/EventLog.h"
#include "device/MaintenanceReports.h"

#include <QProcess>
#include <QStandardPaths>

namespace pinkeys {

DeviceMaintenance::DeviceMaintenance(DeviceSession& session, EventLog& log, QObject* parent)
    : QObject(parent), session_(session), log_(log) {}

void DeviceMaintenance::readKeycode(int pinIndex, Device device) {
    if (const std::optional<OutputReport> report = ReadKeycodeReport(pinIndex))
        session_.send(*report, device);
}

void DeviceMaintenance::restart(Device device) {
    session_.send(CmdRestart, device);
}

void DeviceMaintenance::clearConfig(Device device) {
    session_.send(CmdClearConfig, device);
}

void DeviceMaintenance::firmwareUpdate(Device device) {
    session_.send(CmdFirmwareUpdate, device);
}

void DeviceMaintenance::firmwareUpdateBoot(Device device) {
    session_.send(CmdFirmwareUpdateBoot, device);
}

void DeviceMaintenance::firmwareUpdateLabel(Device device) {
    session_.send(CmdFirmwareUpdateLabel, device);
}

void DeviceMaintenance::setLed(const QString& text, Device device) {
    session_.send(LedReport(text), device);
}

// The report is sent whether or not the text was usable; the returned text only tells the caller
// what to put back in the field.
std::optional<QString> DeviceMaintenance::setInputDelay(const QString& text, Device device) {
    const DelayCommand command = InputDelayCommand(text);
    session_.send(command.report, device);
    return command.resetText;
}

std::optional<QString> DeviceMaintenance::setEnterDelay(const QString& text, Device device) {
    const DelayCommand command = EnterDelayCommand(text);
    session_.send(command.report, device);
    return command.resetText;
}

// The lookup comes first so that a missing program and a failed start get different log lines. A
// detached program keeps running after this tool ends.
void DeviceMaintenance::openJoystickTest() {
    const QString name = QString::fromLatin1(JoystickTestProgram);
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        log_.write(tr("未找到游戏杆测试程序 %1，请安装软件包 %1").arg(name));
        return;
    }
    if (!QProcess::startDetached(program, {}))
        log_.write(tr("无法启动游戏杆测试程序 %1").arg(program));
}

} // namespace pinkeys
