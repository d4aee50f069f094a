#include "app/ProgramEntry.h"

#include "platform/Dialogs.h"
#include "platform/InstanceGuard.h"

#include <QCoreApplication>

#include <exception>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(ProgramEntry)
};

} // namespace

int ProgramEntry(InstanceGuard& guard, Dialogs& dialogs, const std::function<int()>& runWindows) {
    if (!guard.acquire(QString::fromUtf16(InstanceLockName))) {
        dialogs.message(Text::tr("程序已运行 请双击桌面右下角图标打开"));
        guard.activateWindowTitled(QString::fromUtf16(RunningWindowTitle));
        return SecondInstanceExitCode;
    }
    try {
        return runWindows();
    } catch (const std::exception& error) {
        dialogs.showError(QString::fromUtf8(error.what()));
    } catch (...) {
        dialogs.showError(QString());
    }
    return 0;
}

} // namespace pinkeys
