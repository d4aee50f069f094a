#pragma once

#include <functional>

namespace pinkeys {

class Dialogs;
class InstanceGuard;

// The lock that keeps one instance per user, and what a second instance says and looks for.
inline constexpr char16_t InstanceLockName[] = u"ZENKO";
// The title is a key to find the window by, the same in every language.
inline constexpr char16_t RunningWindowTitle[] = u"ZENKO配置软件"; // untranslated

// The roles the lock's holder records: the window, and the background agent (pinkeys agent).
inline constexpr char WindowRole[] = "window";
inline constexpr char AgentRole[] = "agent";

// Exit code of a second instance (process exit status 255).
inline constexpr int SecondInstanceExitCode = -1;

// The program's entry once the application object exists: takes the instance lock first; a second
// instance shows its message, asks for the running window (or, when the background agent holds the
// lock, says so and how to stop it) and returns SecondInstanceExitCode without calling runWindows. Otherwise returns what runWindows (make the windows, run the event loop) returns;
// an exception escaping it is shown as the standard error box and the entry returns 0. GUI thread.
int ProgramEntry(InstanceGuard& guard, Dialogs& dialogs, const std::function<int()>& runWindows);

} // namespace pinkeys
