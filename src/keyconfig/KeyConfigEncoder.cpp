/*
 * Builds the outcome of one click from a settings snapshot: first the frame shared by the pages,
 * then the part that belongs to the active page. A missing pin or infrared code returns early with
 * a message or an error, while send and store are still false. The page encoders run last because
 * several of them replace entryKind as a whole, trigger bits included.
 */
#include "keyconfig/KeyConfigEncoder.h"

#include "core/TextUtil.h"
#include "keyconfig/TabEncoders.h"
#include <QCoreApplication>

namespace pinkeys {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KeyConfigEncoder)
};

} // namespace

// The constants already sit in bits 5-7, so the caller ORs them in without a shift.
std::uint8_t TriggerBitsOf(int triggerIndex) {
    switch (triggerIndex) {
    case 1:
        return TriggerBits::FallingEdge;
    case 2:
        return TriggerBits::BothEdges;
    default:
        return TriggerBits::Level;
    }
}

KeyConfigOutcome EncodeKeyConfig(const KeyConfigSettings& settings) {
    KeyConfigOutcome outcome;
    outcome.settings = settings;
    KeyConfigReport& report = outcome.report;
    // The template also supplies payloadLength 8, which EncodeKeyboardTab relies on and does not
    // set itself.
    report = KeyConfigTemplate();
    outcome.storeSlot = settings.pinIndex;

    if (settings.pinSelectorVisible) {
        if (settings.pinIndex < 0) {
            outcome.message = Text::tr("请选择引脚");
            return outcome;
        }
        // Pin codes start at 1: selector index 2 becomes pin 3.
        report.pinCode = static_cast<std::uint8_t>(settings.pinIndex + 1);
        report.entryKind = static_cast<std::uint8_t>((report.entryKind & ~TriggerBits::Mask) |
                                                     TriggerBitsOf(settings.triggerIndex));
    } else {
        const QString code = TrimControl(settings.irCode);
        if (code.isEmpty()) {
            outcome.message = Text::tr("请先按红外遥控确定红外码");
            return outcome;
        }
        // The infrared code is typed as bare hex digits. Only the low byte fits the frame, so
        // "12C" ends up as 0x2C.
        const QString hex = QStringLiteral("0x") + code;
        const std::optional<int> value = TryStrToInt(hex);
        if (!value) {
            outcome.fail(ConversionError(hex));
            return outcome;
        }
        report.pinCode = static_cast<std::uint8_t>(*value & 0xFF);
    }

    switch (settings.pageIndex) {
    case KeyConfigPage::Keyboard:
        EncodeKeyboardTab(settings, outcome);
        break;
    case KeyConfigPage::Multimedia:
        EncodeMultimediaTab(settings, outcome);
        break;
    case KeyConfigPage::Mouse:
        EncodeMouseTab(settings, outcome);
        break;
    case KeyConfigPage::AbsolutePointer:
        EncodeAbsPointerTab(settings, outcome);
        break;
    case KeyConfigPage::String:
        EncodeStringTab(settings, outcome);
        break;
    case KeyConfigPage::Joystick:
        EncodeJoystickTab(settings, outcome);
        break;
    case KeyConfigPage::PcOperation:
        EncodePcOperationTab(settings, outcome);
        break;
    default:
        // A page without a configuration of its own stores the frame unsent.
        outcome.store = true;
        break;
    }
    return outcome;
}

} // namespace pinkeys
