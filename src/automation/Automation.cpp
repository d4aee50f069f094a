/*
 * Ties the device link and the hotkey to one script runner, so that pin scripts and the emergency
 * stop act on the same object.
 */
#include "automation/Automation.h"

#include "automation/ScriptEditor.h"
#include "automation/ScriptRunner.h"
#include "device/DeviceLink.h"
#include "platform/GlobalHotkey.h"
#include "ui/TForm1.h"
#include <QCoreApplication>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(Automation)
};

} // namespace

ScriptRunner& SetUpAutomation(TForm1& form, DeviceLink& link, GlobalHotkey& hotkey, Dialogs& dialogs,
                              Clock& clock, RunEnvironment environment) {
    new ScriptEditor(form, dialogs);
    auto* runner = new ScriptRunner(form, clock, std::move(environment));
    link.setRunPinScript([runner](int pinCode) { runner->RunPinScript(pinCode); });
    // The runner is also the context object, so this connection ends with it.
    QObject::connect(&hotkey, &GlobalHotkey::pauseActivated, runner, [runner] { runner->EmergencyStop(); });
    // A failed registration is only logged; the runner is returned and works without the hotkey.
    if (!hotkey.registerKey(HotKey::Pause))
        form.LogMessage(Text::tr("紧急停止热键Pause注册失败"));
    return *runner;
}

} // namespace pinkeys
