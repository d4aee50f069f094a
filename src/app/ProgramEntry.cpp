#include "app/ProgramEntry.h"

#include "platform/Dialogs.h"
#include "platform/InstanceGuard.h"

#include <exception>

namespace pinkeys {

int ProgramEntry(InstanceGuard& guard, Dialogs& dialogs, const std::function<int()>& runWindows) {
    if (!guard.acquire(QString::fromUtf16(InstanceLockName))) {
        dialogs.message(QString::fromUtf16(AlreadyRunningText));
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
