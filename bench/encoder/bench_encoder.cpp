/*
 * Measures what it costs to encode one set of key settings, with an example for each of several
 * configuration pages, and to parse hand-typed hex bytes. An encoder benchmark takes base settings
 * from Page, fills in the fields of its case and then calls EncodeKeyConfig in the timed loop, so
 * preparing the settings is not part of the result. The benchmarks share no state and can run
 * alone or in any order.
 */
#include "keyconfig/HexParse.h"
#include "keyconfig/KeyConfigEncoder.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace pinkeys;

namespace {

// Fixes the trigger for all cases, so their times differ by page and content and not by trigger.
KeyConfigSettings Page(int pageIndex) {
    KeyConfigSettings settings;
    settings.pageIndex = pageIndex;
    settings.triggerIndex = 1;
    return settings;
}

void EncodeKey(benchmark::State& state) {
    KeyConfigSettings settings = Page(KeyConfigPage::Keyboard);
    settings.ctrl = true;
    settings.input = QStringLiteral("A");
    // DoNotOptimize makes the result count as used; without it the compiler could drop work whose
    // result nobody reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeKeyConfig(settings));
}
BENCHMARK(EncodeKey);

void EncodeHandTypedReport(benchmark::State& state) {
    KeyConfigSettings settings = Page(KeyConfigPage::Keyboard);
    settings.hid = QStringLiteral("02 00 04 05 06 07 08 09");
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeKeyConfig(settings));
}
BENCHMARK(EncodeHandTypedReport);

void EncodeConsumerKey(benchmark::State& state) {
    KeyConfigSettings settings = Page(KeyConfigPage::Multimedia);
    settings.customConsumer = QStringLiteral("02 CD 00");
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeKeyConfig(settings));
}
BENCHMARK(EncodeConsumerKey);

// The longest string the field takes, with escapes.
void EncodeString(benchmark::State& state) {
    KeyConfigSettings settings = Page(KeyConfigPage::String);
    // The doubled backslashes leave \x3D and \n as typed, so the encoder receives 19 characters
    // with the escapes unresolved.
    settings.keyString = QStringLiteral("12@ab +;\\x3Dxyz\\nQ?");
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeKeyConfig(settings));
}
BENCHMARK(EncodeString);

void EncodeMouseMovement(benchmark::State& state) {
    KeyConfigSettings settings = Page(KeyConfigPage::Mouse);
    settings.mouse.move = MoveChoice::Left;
    settings.mouse.left = QStringLiteral("200");
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeKeyConfig(settings));
}
BENCHMARK(EncodeMouseMovement);

void EncodeAbsolutePosition(benchmark::State& state) {
    KeyConfigSettings settings = Page(KeyConfigPage::AbsolutePointer);
    // A reference, so the assignments below reach settings; a copy would leave the encoder with
    // the defaults.
    AbsPointerTabSettings& abs = settings.absPointer;
    abs.absolute = true;
    abs.buttonIndex = 1;
    abs.wheel = MoveChoice::WheelUp;
    abs.x = QStringLiteral("960");
    abs.y = QStringLiteral("540");
    abs.screenWidth = QStringLiteral("1920");
    abs.screenHeight = QStringLiteral("1080");
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeKeyConfig(settings));
}
BENCHMARK(EncodeAbsolutePosition);

void EncodeJoystick(benchmark::State& state) {
    KeyConfigSettings settings = Page(KeyConfigPage::Joystick);
    settings.joystick = {9, QStringLiteral("10"), QStringLiteral("-1"), QString()};
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeKeyConfig(settings));
}
BENCHMARK(EncodeJoystick);

// The script as the tab starts with it; the file itself is written by the handler, not the encoder.
void EncodePcOperation(benchmark::State& state) {
    KeyConfigSettings settings = Page(KeyConfigPage::PcOperation);
    settings.script = {QStringLiteral("运行程序 |notepad|2000"), QStringLiteral("按下键盘 |a|100"),
                       QStringLiteral("按下键盘 |[ENTER]|100"), QStringLiteral("鼠标点击坐标 |333,290|1"),
                       QStringLiteral("打开文件/网址 |https://www.example.com|100")};
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeKeyConfig(settings));
}
BENCHMARK(EncodePcOperation);

void ParseHandTypedBytes(benchmark::State& state) {
    QString text;
    // Builds "00 01 02 " and so on, three characters a byte with a trailing space: 24 characters
    // for 8 bytes, 180 for 60.
    for (int i = 0; i < state.range(0); ++i)
        text += QString::asprintf("%02X ", i & 0xFF);
    std::array<std::uint8_t, 64> destination{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseHexBytes(text, destination.data(), 60));
        // The parser writes through a pointer, so this makes the compiler treat those writes as
        // seen and keep them in every pass.
        benchmark::ClobberMemory();
    }
}
// A short entry and one that exactly reaches the limit of 60 passed to the parser.
BENCHMARK(ParseHandTypedBytes)->Arg(8)->Arg(60);

} // namespace

// Stands outside the unnamed namespace because it defines the program's main, which runs the
// benchmarks registered above.
BENCHMARK_MAIN();
