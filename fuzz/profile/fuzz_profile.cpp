#include "keyconfig/KeyConfigEncoder.h"
#include "profile/PinAction.h"
#include "profile/Profile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    // The bytes as a profile: a good one writes and reads back the same.
    const pinkeys::ProfileCheck check = pinkeys::ReadProfile(input, QStringLiteral("f.json"), QStringLiteral("/nonexistent"));
    if (check.ok()) {
        const pinkeys::ProfileCheck again =
            pinkeys::ReadProfile(pinkeys::WriteProfile(check.profile), QStringLiteral("f.json"), QStringLiteral("/nonexistent"));
        if (!again.ok() || !(again.profile == check.profile))
            __builtin_trap();
    }
    // The bytes as one action: a good one prints canonically, reads back the same and programs a pin.
    const pinkeys::ActionParse parse = pinkeys::ParsePinAction(QString::fromUtf8(input));
    if (parse.action) {
        const QString text = pinkeys::FormatPinAction(*parse.action);
        if (pinkeys::ParsePinAction(text).action != parse.action)
            __builtin_trap();
        const pinkeys::KeyConfigOutcome outcome = pinkeys::EncodeKeyConfig(pinkeys::SettingsOfAction(*parse.action, 0, 0));
        if (!outcome.send || outcome.error)
            __builtin_trap();
    }
    return 0;
}
