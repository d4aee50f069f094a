/*
 * Translates typed characters and radio-group items into keyboard usage bytes, by arithmetic where
 * the usages run in sequence and by table elsewhere. NoUsage has bit 7 set like a shifted key, so
 * a caller must compare with NoUsage before it tests ShiftFlag.
 */
#include "keyconfig/KeyUsage.h"

#include <array>

namespace pinkeys {
namespace {

struct CharUsage {
    char character;
    std::uint8_t usage;
};

// Shifted characters include ShiftFlag: '!' is 0x80 | 0x1E, the key of '1'. The size must match
// the number of rows, since a spare row would be zero-filled and give character 0 the usage 0
// instead of NoUsage.
constexpr std::array<CharUsage, 34> PunctuationUsages{{
    {'\n', 0x28}, {' ', 0x2C}, {'0', 0x27},  {'-', 0x2D}, {'=', 0x2E}, {'[', 0x2F}, {']', 0x30},
    {'\\', 0x31}, {';', 0x33}, {'\'', 0x34}, {'`', 0x35}, {',', 0x36}, {'.', 0x37}, {'/', 0x38},
    {'!', 0x9E},  {'@', 0x9F}, {'#', 0xA0},  {'$', 0xA1}, {'%', 0xA2}, {'^', 0xA3}, {'&', 0xA4},
    {'*', 0xA5},  {'(', 0xA6}, {')', 0xA7},  {'_', 0xAD}, {'+', 0xAE}, {'{', 0xAF}, {'}', 0xB0},
    {'|', 0xB1},  {':', 0xB3}, {'"', 0xB4},  {'<', 0xB6}, {'>', 0xB7}, {'?', 0xB8},
}};

// Items 0-17 of RadioGroup1: "无", "回车", "ESC", "Delete", "Backspace", "Insert", "Home", "End",
// "Prtsc", "Power", "空格", "Tab", "上一页", "下一页", "左", "右", "上", "下".
constexpr std::array<std::uint8_t, 18> SpecialKeyUsages{NoUsage, 0x28, 0x29, 0x4C, 0x2A, 0x49,
                                                        0x4A,    0x4D, 0x46, 0x66, 0x2C, 0x2B,
                                                        0x4B,    0x4E, 0x50, 0x4F, 0x52, 0x51};

} // namespace

std::uint8_t CharToUsage(std::uint8_t character) {
    // 'a' (97) gives 0x04 and 'z' (122) gives 0x1D.
    if (character >= 'a' && character <= 'z')
        return static_cast<std::uint8_t>(character - 93);
    if (character >= 'A' && character <= 'Z')
        return static_cast<std::uint8_t>(ShiftFlag | (character - 'A' + 0x04));
    // '1' (49) gives 0x1E and '9' gives 0x26. '0' needs its table row, because the same
    // subtraction would yield 0x1D, the key of 'z'.
    if (character >= '1' && character <= '9')
        return static_cast<std::uint8_t>(character - 19);
    for (const CharUsage& row : PunctuationUsages) {
        if (static_cast<std::uint8_t>(row.character) == character)
            return row.usage;
    }
    return NoUsage;
}

std::uint8_t QCharToUsage(QChar character) {
    const char16_t code = character.unicode();
    // The range check comes before the narrowing; otherwise U+0141 would be cut to 0x41 and pass
    // for 'A'.
    return code > 0x7F ? NoUsage : CharToUsage(static_cast<std::uint8_t>(code));
}

std::uint8_t SpecialKeyUsage(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(SpecialKeyUsages.size()))
        return NoUsage;
    return SpecialKeyUsages[static_cast<std::size_t>(itemIndex)];
}

// The usages form two separate runs: F1-F12 are 0x3A-0x45, F13-F24 are 0x68-0x73.
std::uint8_t FunctionKeyUsage(int itemIndex) {
    if (itemIndex >= 1 && itemIndex <= 12)
        return static_cast<std::uint8_t>(0x39 + itemIndex);
    if (itemIndex >= 13 && itemIndex <= 24)
        return static_cast<std::uint8_t>(0x5B + itemIndex);
    return NoUsage;
}

} // namespace pinkeys
