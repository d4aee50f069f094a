#include "keyconfig/PinProgrammer.h"

#include "core/ScriptFile.h"
#include "device/EventLog.h"
#include "keyconfig/KeyConfigEncoder.h"
#include "keyconfig/PinSlots.h"
#include "platform/AppPaths.h"

namespace pinkeys {

PinProgrammer::PinProgrammer(DeviceSession& session, EventLog& log, PinSlots& pinSlots)
    : session_(session), log_(log), pinSlots_(pinSlots) {}

KeyConfigOutcome PinProgrammer::encode(const KeyConfigSettings& settings) {
    return EncodeKeyConfig(settings);
}

void PinProgrammer::program(const KeyConfigOutcome& outcome, std::optional<DeviceSession::Id> device) {
    for (qsizetype i = 0; i < outcome.linesBeforeSend; ++i)
        log_.write(outcome.log[i]);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if (outcome.send) {
        const KeyConfigReport::Image image = outcome.report.image();
        session_.send(image.data(), KeyConfigReport::Size, device);
    }
    for (qsizetype i = outcome.linesBeforeSend; i < outcome.log.size(); ++i)
        log_.write(outcome.log[i]);
    if (outcome.scriptFile)
        SaveScriptFile(AppDir() + *outcome.scriptFile, outcome.scriptLines);
    if (outcome.store)
        pinSlots_.store(outcome.storeSlot, outcome.report);
}

} // namespace pinkeys
