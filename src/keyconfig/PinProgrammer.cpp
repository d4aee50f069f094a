/*
 * Turns a finished outcome into its effects: encode() only computes, and program() then logs,
 * sends, writes the script file and stores the slot in a fixed order. A thrown error ends
 * program() at once, so each step runs only if those before it did not throw.
 */
#include "keyconfig/PinProgrammer.h"

#include "core/ScriptFile.h"
#include "device/EventLog.h"
#include "keyconfig/KeyConfigEncoder.h"
#include "keyconfig/PinSlots.h"
#include "keyconfig/ProgrammedPins.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(PinProgrammer)
};

} // namespace

PinProgrammer::PinProgrammer(DeviceSession& session, EventLog& log, PinSlots& pinSlots)
    : session_(session), log_(log), pinSlots_(pinSlots) {}

KeyConfigOutcome PinProgrammer::encode(const KeyConfigSettings& settings) {
    return EncodeKeyConfig(settings);
}

void PinProgrammer::program(const KeyConfigOutcome& outcome, std::optional<DeviceSession::Id> device,
                            Write write) {
    for (qsizetype i = 0; i < outcome.linesBeforeSend; ++i)
        log_.write(outcome.log[i]);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if (outcome.send) {
        const KeyConfigReport::Image image = outcome.report.image();
        const SessionDevice* target = device ? session_.find(*device) : session_.current();
        // A batch write needs a device id, so without a target even InBatch goes through send().
        if (write == Write::InBatch && target != nullptr)
            session_.sendInBatch(target->id, image.data(), KeyConfigReport::Size);
        else
            session_.send(image.data(), KeyConfigReport::Size, device);
        if (record_ != nullptr && target != nullptr && target->access) {
            const QString error = record_->programmed(*target, outcome.settings, outcome.report);
            if (!error.isEmpty())
                log_.write(Text::tr("无法保存引脚记录：%1").arg(error));
        }
    }
    for (qsizetype i = outcome.linesBeforeSend; i < outcome.log.size(); ++i)
        log_.write(outcome.log[i]);
    if (outcome.scriptFile)
        SaveScriptFile(AppDir() + *outcome.scriptFile, outcome.scriptLines);
    // Independent of the send: an outcome may ask to store a report that was not sent.
    if (outcome.store)
        pinSlots_.store(outcome.storeSlot, outcome.report);
}

} // namespace pinkeys
