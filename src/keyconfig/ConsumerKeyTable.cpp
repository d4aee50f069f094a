#include "keyconfig/ConsumerKeyTable.h"

#include <array>

namespace pinkeys {
namespace {

// Items 0-14 of rgmm: "静音", "音量减 ", "音量加 ", "下一首 ", "上一首 ", "停止 ", "暂停/播放  ", "快进",
// "快退", "sleep睡眠", "POWEROFF关机", "安卓HOME", "安卓MENU", "安卓BACK", "计算器".
constexpr std::array<ConsumerKey, 15> ConsumerKeys{{
    {ConsumerControlSelector, 0x00E2}, // Mute
    {ConsumerControlSelector, 0x00EA}, // Volume Decrement
    {ConsumerControlSelector, 0x00E9}, // Volume Increment
    {ConsumerControlSelector, 0x00B5}, // Scan Next Track
    {ConsumerControlSelector, 0x00B6}, // Scan Previous Track
    {ConsumerControlSelector, 0x00B7}, // Stop
    {ConsumerControlSelector, 0x00CD}, // Play/Pause
    {ConsumerControlSelector, 0x00B3}, // Fast Forward
    {ConsumerControlSelector, 0x00B4}, // Rewind
    {SystemPowerSelector, 0x02},       // Sleep
    {SystemPowerSelector, 0x01},       // Power Down
    {ConsumerControlSelector, 0x0223}, // AC Home
    {ConsumerControlSelector, 0x0240},
    {ConsumerControlSelector, 0x0224}, // AC Back
    {ConsumerControlSelector, 0x0192}, // AL Calculator
}};

} // namespace

std::optional<ConsumerKey> ConsumerKeyTable(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(ConsumerKeys.size()))
        return std::nullopt;
    return ConsumerKeys[static_cast<std::size_t>(itemIndex)];
}

} // namespace pinkeys
