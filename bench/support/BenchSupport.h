#pragma once
// What several benchmarks share: percentiles of measured times, the mean time of a step repeated, and
// letting the event loop run until a condition holds.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace pinkeys::bench {

// The p-th percentile (0 to 100) of the values by the nearest-rank method; NaN when there are none.
inline double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

// "what  n=N  p50 X ms  p99 Y ms", the name padded to `width` columns.
inline void PrintPercentiles(const char* what, const std::vector<double>& values, int width) {
    std::printf("%-*s n=%zu  p50 %.3f ms  p99 %.3f ms\n", width, what, values.size(), Percentile(values, 50),
                Percentile(values, 99));
}

// The mean time of one step() over `rounds` calls in a row, milliseconds.
template <class Step> double MeanCallMs(Step step, int rounds = 2000) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           rounds;
}

// Runs the event loop until done() holds, asking every `everyMs` milliseconds.
template <class Done> void HandleEventsUntil(Done done, int everyMs = 1) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(everyMs);
    if (!done())
        loop.exec();
}

} // namespace pinkeys::bench
