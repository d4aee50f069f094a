/*
 * Adds two actions to the window's context menu: one saves the current device's pin record to a
 * file, the other writes a profile file into the device. Both handlers begin with the session's
 * current device and end early with a message, or silently when a file dialog is cancelled.
 * Loading only starts the applier; the result arrives later through its signals, which the
 * constructor turns into menu state and log lines.
 */
#include "ui/ProfileBinding.h"

#include "core/HandlerGuard.h"
#include "core/ScriptFile.h"
#include "device/DeviceSession.h"
#include "device/EventLog.h"
#include "platform/Dialogs.h"
#include "profile/PinRecordStore.h"
#include "profile/ProfileApplier.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QSaveFile>

namespace pinkeys {

ProfileBinding::ProfileBinding(TForm1& form, DeviceSession& session, EventLog& log, PinRecordStore& record,
                               ProfileApplier& applier, Dialogs& dialogs, QObject* parent)
    : QObject(parent), form_(form), session_(session), log_(log), record_(record), applier_(applier),
      dialogs_(dialogs) {
    actSaveProfile = new QAction(tr("保存配置方案…"), &form);
    actSaveProfile->setObjectName(QStringLiteral("actSaveProfile"));
    actLoadProfile = new QAction(tr("载入配置方案…"), &form);
    actLoadProfile->setObjectName(QStringLiteral("actLoadProfile"));
    form.addAction(actSaveProfile);
    form.addAction(actLoadProfile);
    // With this policy Qt builds the menu from the widget's own actions, so the addAction calls
    // above are what put both entries in it.
    form.setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actSaveProfile, &QAction::triggered, this, Guarded(this, [this] { SaveProfileClick(); }));
    connect(actLoadProfile, &QAction::triggered, this, Guarded(this, [this] { LoadProfileClick(); }));
    // A second load can't be picked from the menu while a profile is being written; saving stays
    // available.
    connect(&applier_, &ProfileApplier::runningChanged, this, [this](bool running) {
        actLoadProfile->setEnabled(!running);
    });
    connect(&applier_, &ProfileApplier::finished, this, [this](bool ok, const QString& error) {
        log_.write(ok ? tr("配置方案已写入") : tr("配置方案未写完：%1").arg(error));
    });
}

void ProfileBinding::SaveProfileClick() {
    const SessionDevice* device = session_.current();
    if (device == nullptr) {
        dialogs_.message(tr("请先选择设备"));
        return;
    }
    Profile profile = record_.load(device->serial);
    if (profile.pins.empty()) {
        dialogs_.message(tr("本工具还没有设置过此设备的引脚"));
        return;
    }
    // An Unknown board leaves the board from the stored record in place.
    if (device->board != BoardVariant::Unknown)
        profile.device.board = device->board;
    const QString path = dialogs_.saveFileName();
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    // The chain stops at the first step that fails. QSaveFile replaces the target only in commit,
    // so a failed write leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteProfile(profile)) < 0 || !file.commit())
        throw FileError(QStringLiteral("Cannot create file %1.\n%2").arg(path, file.errorString()));
    log_.write(tr("配置方案已保存：%1").arg(path));
}

void ProfileBinding::LoadProfileClick() {
    const SessionDevice* device = session_.current();
    if (device == nullptr) {
        dialogs_.message(tr("请先选择设备"));
        return;
    }
    const QString path = dialogs_.openFileName();
    if (path.isEmpty())
        return;
    const ProfileCheck check = ReadProfileFile(path);
    if (!check.ok()) {
        dialogs_.message(tr("配置方案有误，未发送任何设置：\n%1").arg(check.problems.join(u'\n')));
        return;
    }
    // The question is asked only when the target check reports a problem; a refusal ends the load
    // before the applier starts.
    if (!ProfileTargetProblem(check.profile, device->serial, false).isEmpty() &&
        !dialogs_.askYesNo(tr("此配置方案是为序列号为“%1”的设备制作的，要写入序列号为“%2”的设备吗？")
                               .arg(check.profile.device.serial, device->serial),
                           {}))
        return;
    log_.write(tr("载入配置方案：%1").arg(path));
    applier_.start(check.profile, device->id);
}

} // namespace pinkeys
