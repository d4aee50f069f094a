/*
 * Parses arbitrary text as hex into a buffer of varying size and checks the count returned and the
 * value of each digit.
 */
#include "keyconfig/HexParse.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Gives 0 to 79, so a destination without any room is tried as well.
    const int capacity = data[0] % 80;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    // Allocated at exactly the capacity, so a memory checker can notice a write one byte past it.
    const auto destination = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(capacity));
    const int written = pinkeys::ParseHexBytes(text, destination.get(), capacity);
    // At most one byte per two characters, and never more than there is room for.
    if (written < 0 || written > capacity || written > text.size() / 2)
        __builtin_trap();
    for (const QChar c : text) {
        const int digit = pinkeys::HexDigitValue(c);
        if (digit < 0 || digit > 16)
            __builtin_trap();
    }
    return 0;
}
