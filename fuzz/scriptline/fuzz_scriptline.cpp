/*
 * Runs every line decoded from the input through DecideStep and traps when a step breaks the rules
 * for its delay, key code or point, or when a line's fields do not survive being formatted and
 * split again. The first two raw bytes then try KeyNameOf separately.
 */
#include "automation/KeyNames.h"
#include "automation/ScriptLine.h"
#include "automation/ScriptStep.h"
#include "core/ScriptFile.h"

#include <cstddef>
#include <cstdint>

namespace {

// Printable ASCII types itself, a capital with Shift; nothing else has a key.
int AsciiLayout(char32_t c) {
    // 0x100 marks Shift beside the key code: 'A' gives 0x141, while 'a' gives plain 0x41.
    if (c >= U'A' && c <= U'Z')
        return static_cast<int>(c) | 0x100;
    if (c >= U'a' && c <= U'z')
        return static_cast<int>(c - U'a' + U'A');
    // Space and everything from 0x7F up give -1.
    return c > 0x20 && c < 0x7F ? static_cast<int>(c) : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    for (const QString& line : pinkeys::DecodeScriptFile(input).toList()) {
        const std::optional<pinkeys::ScriptStep> step = pinkeys::DecideStep(line, AsciiLayout);
        if (!step)
            continue;
        if (step->delayMs() < 0 || (step->delay <= 0 && step->delayMs() != 0))
            __builtin_trap();
        if (step->keyCode < 0 || step->keyCode > 0x1FF)
            __builtin_trap();
        if (step->kind != pinkeys::ScriptStep::Kind::ClickAt && step->point)
            __builtin_trap();
        // The line the editor would write from the step's fields splits back into them.
        const QStringList fields = pinkeys::SplitFields(line);
        // The size test comes first because it keeps the indexes in range.
        if (fields.size() >= 3 && !fields[1].contains(u'|') &&
            pinkeys::SplitFields(pinkeys::FormatScriptLine(fields[0], fields[1], fields[2])).size() != 3)
            __builtin_trap();
    }
    if (size > 0) {
        // With a single byte both flags are false and bytes[1] is not read.
        const QString name =
            pinkeys::KeyNameOf(bytes[0], size > 1 && (bytes[1] & 1), size > 1 && (bytes[1] & 2));
        if (name.size() > 16)
            __builtin_trap();
    }
    return 0;
}
