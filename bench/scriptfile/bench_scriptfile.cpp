#include "core/ScriptFile.h"

#include <benchmark/benchmark.h>

using namespace pinkeys;

namespace {

// A script of the given number of lines, in turn a key press, a click and a wait, as the editor writes
// them.
QByteArray Script(int lineCount) {
    const QStringList kinds = {QStringLiteral("按下键盘 |a|100"), QStringLiteral("鼠标点击坐标 |640,480|50"),
                               QStringLiteral("无操作 ||1000")}; // untranslated
    QStringList lines;
    lines.reserve(lineCount);
    for (int i = 0; i < lineCount; ++i)
        lines.append(kinds[i % kinds.size()]);
    return EncodeScriptFile(lines);
}

void Decode(benchmark::State& state) {
    const QByteArray bytes = Script(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeScriptFile(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(Decode)->Arg(200)->Arg(1'400'000)->Unit(benchmark::kMillisecond);

void Encode(benchmark::State& state) {
    const ScriptLines lines = DecodeScriptFile(Script(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeScriptFile(lines));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Encode)->Arg(200)->Arg(1'400'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
