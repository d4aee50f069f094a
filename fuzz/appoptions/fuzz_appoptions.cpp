/*
 * Feeds made-up command lines to ParseOptions and traps when its outcome contradicts itself.
 */
#include "app/AppOptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringList arguments{QStringLiteral("pinkeys")};
    // Splitting an empty array gives one empty argument, so empty input is kept apart to cover a
    // start without arguments.
    if (size > 0) {
        const QByteArray rest(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        // "a\0b" becomes the arguments a and b; two zero bytes in a row give an empty argument.
        for (const QByteArray& argument : rest.split('\0'))
            arguments << QString::fromUtf8(argument);
    }
    const pinkeys::OptionsOutcome outcome = pinkeys::ParseOptions(arguments);
    // Either the tool runs, or it prints something and exits: 0 after help or version, 2 after an error.
    if (outcome.run) {
        if (outcome.exitCode != 0 || !outcome.standardOutput.isEmpty() || !outcome.standardError.isEmpty())
            __builtin_trap();
    } else if (outcome.exitCode == 0 ? outcome.standardOutput.isEmpty()
                                     : outcome.exitCode != 2 || outcome.standardError.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
