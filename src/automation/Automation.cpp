#include "automation/Automation.h"

#include "automation/ScriptEditor.h"
#include "automation/ScriptRunner.h"
#include "device/DeviceLink.h"
#include "platform/GlobalHotkey.h"
#include "ui/TForm1.h"

namespace pinkeys {

ScriptRunner& SetUpAutomation(TForm1& form, DeviceLink& link, GlobalHotkey& hotkey, Dialogs& dialogs,
                              Clock& clock, RunEnvironment environment) {
    new ScriptEditor(form, dialogs);
    auto* runner = new ScriptRunner(form, clock, std::move(environment));
    link.setRunPinScript([runner](int pinCode) { runner->RunPinScript(pinCode); });
    QObject::connect(&hotkey, &GlobalHotkey::pauseActivated, runner, [runner] { runner->EmergencyStop(); });
    if (!hotkey.registerKey(HotKey::Pause))
        form.LogMessage(QStringLiteral("紧急停止热键Pause注册失败"));
    return *runner;
}

} // namespace pinkeys
