/*
 * Parses arbitrary text as a console line and as a plain number, and traps when a result leaves
 * the range its kind allows.
 */
#include "devsim/DevsimCommand.h"

#include <cstddef>
#include <cstdint>

using namespace pinkeys;
using Kind = DevsimCommand::Kind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DevsimCommand command = parseDevsimCommand(line);
    // A line with an error must not carry a command that could still be executed.
    if (!command.error.isEmpty() && command.kind != Kind::Nothing)
        __builtin_trap();
    switch (command.kind) {
    case Kind::Press:
    case Kind::Release:
        if (command.pin < 1 || command.pin > 10)
            __builtin_trap();
        break;
    case Kind::InfraredKey:
        if (command.pin < 0 || command.pin > 255)
            __builtin_trap();
        break;
    case Kind::InfraredCode:
        if (command.bytes.size() != 4)
            __builtin_trap();
        break;
    case Kind::Raw:
        if (command.bytes.isEmpty() || command.bytes.size() > 1024)
            __builtin_trap();
        break;
    default:
        break;
    }
    if (const auto value = parseDevsimUnsigned(line)) {
        // Whatever spelling was accepted, the decimal form of its value must be accepted too and
        // give the same value; an empty result also compares unequal.
        if (parseDevsimUnsigned(QString::number(*value)) != value)
            __builtin_trap();
    }
    return 0;
}
