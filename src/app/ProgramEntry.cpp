/*
 * Runs the windows only while this process holds the instance lock. When the lock is taken, the
 * role its holder recorded chooses between naming the agent's process and asking for the running
 * window.
 */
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
        // The background agent has no window to show: say what runs and how to end it.
        const InstanceGuard::Holder holder = guard.holder();
        if (holder.role == QLatin1String(AgentRole)) {
            // One arg call fills both %1 places, so the process named is also the one in the kill
            // command.
            dialogs.message(Text::tr("pinkeys 后台代理正在运行（进程 %1），窗口不能同时运行。\n"
                                     "请先停止它：systemctl --user stop pinkeys-agent.service\n"
                                     "或：kill %1")
                                .arg(holder.pid));
            return SecondInstanceExitCode;
        }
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
    // Only a caught exception leads here, so a failed run still ends with exit code 0.
    return 0;
}

} // namespace pinkeys
