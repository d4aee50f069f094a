#pragma once

#include "automation/RunThread.h"

namespace pinkeys {

class Clock;
class DeviceLink;
class Dialogs;
class GlobalHotkey;
class ScriptRunner;
class TForm1;

// Makes the script editor and the script runner of the main window (both owned by it), hands the
// device's requests to run a pin's script to the runner, and registers Pause as the emergency stop,
// logging one line when that fails. Run once, after FormCreate. GUI thread.
ScriptRunner& SetUpAutomation(TForm1& form, DeviceLink& link, GlobalHotkey& hotkey, Dialogs& dialogs,
                              Clock& clock, RunEnvironment environment);

} // namespace pinkeys
