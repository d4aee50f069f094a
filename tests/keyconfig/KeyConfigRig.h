#pragma once

#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "keyconfig/PinBatch.h"
#include "keyconfig/PinProgrammer.h"
#include "keyconfig/PinSlots.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHidController.h"
#include "platform/fake/ScriptedDialogs.h"
#include "ui/DeviceListBinding.h"
#include "ui/KeyConfigBinding.h"
#include "ui/RadioGroup.h"
#include "ui/TForm1.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QRadioButton>
#include <QStringList>

namespace pinkeys {

// The real main window over the device session and one simulated device, with the key configuration
// handlers; the event log as texts without time stamps.
struct Rig {
    Rig()
        : eventLog(clock), form(true, eventLog), session(controller, eventLog), deviceList(form, session),
          programmer(session, eventLog, pinSlots), batch(session, eventLog, pinSlots, clock),
          keyConfig(form, programmer, batch, dialogs) {
        QObject::connect(&form, &TForm1::lineLogged, [this](const QString& line) {
            log << line.mid(line.indexOf(QStringLiteral(": ")) + 2);
        });
        device = controller.plug();
        settle();
        device->clearWrittenReports();
        log.clear();
    }
    // Runs the queued device changes and report deliveries.
    static void settle() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // The reports the device received, without the report-ID byte.
    QList<QByteArray> written() const {
        QList<QByteArray> reports;
        for (const QByteArray& report : device->writtenReports())
            reports << report.mid(1);
        return reports;
    }
    void clickItem(RadioGroup* group, int index) {
        group->findChild<QRadioButton*>(group->objectName() + QStringLiteral("_item%1").arg(index))->click();
    }

    FakeClock clock;
    EventLog eventLog;
    TForm1 form;
    FakeHidController controller;
    DeviceSession session;
    DeviceListBinding deviceList;
    PinSlots pinSlots;
    PinProgrammer programmer;
    PinBatch batch;
    ScriptedDialogs dialogs;
    KeyConfigBinding keyConfig;
    FakeHidDevice* device = nullptr;
    QStringList log;
};

// The 64 bytes of a report: `prefix` in hexadecimal, zeros after it.
inline QByteArray Report(const char* prefix) {
    QByteArray bytes = QByteArray::fromHex(prefix);
    return bytes + QByteArray(64 - bytes.size(), '\0');
}

} // namespace pinkeys
