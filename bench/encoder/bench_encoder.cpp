#include "keyconfig/HexParse.h"
#include "keyconfig/KeyConfigEncoder.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace pinkeys;

namespace {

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
    settings.keyString = QStringLiteral("12@ab +;\\x3Dxyz\\nQ?");
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeKeyConfig(settings));
}
BENCHMARK(EncodeString);

void ParseHandTypedBytes(benchmark::State& state) {
    QString text;
    for (int i = 0; i < state.range(0); ++i)
        text += QString::asprintf("%02X ", i & 0xFF);
    std::array<std::uint8_t, 64> destination{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseHexBytes(text, destination.data(), 60));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ParseHandTypedBytes)->Arg(8)->Arg(60);

} // namespace

BENCHMARK_MAIN();
