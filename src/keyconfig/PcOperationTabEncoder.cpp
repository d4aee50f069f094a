#include "core/ScriptFile.h"
#include "keyconfig/TabEncoders.h"
#include <QCoreApplication>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(PcOperationTabEncoder)
};

} // namespace

// The device only reports the pin; the tool runs the pin's script, which this path writes to the
// file named after the pin code in decimal. The report keeps the template's payload.
void EncodePcOperationTab(const KeyConfigSettings& settings, KeyConfigOutcome& outcome) {
    KeyConfigReport& report = outcome.report;
    report.entryKind = EntryKind::PcOperation;
    outcome.logLine(Text::tr("设置电脑操作类型"));
    outcome.send = true;
    outcome.scriptFile = PinScriptFileName(report.pinCode);
    outcome.scriptLines = settings.script;
    outcome.store = true;
}

} // namespace pinkeys
