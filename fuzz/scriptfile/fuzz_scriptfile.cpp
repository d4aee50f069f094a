#include "core/ScriptFile.h"

#include <cstddef>
#include <cstdint>

// Any bytes decode to lines without line ends, no more lines than line ends plus one, and the lines
// encode again to text that decodes to as many lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    const QStringList lines = pinkeys::DecodeScriptFile(input).toList();
    const qsizetype lineEnds = input.count('\r') + input.count('\n');
    if (lines.size() > lineEnds + 1)
        __builtin_trap();
    for (const QString& line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(0)))
            __builtin_trap();
    }
    if (pinkeys::DecodeScriptFile(pinkeys::EncodeScriptFile(lines)).size() != lines.size())
        __builtin_trap();
    return 0;
}
