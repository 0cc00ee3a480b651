// Trials per second of a whole Monte Carlo trial: every part drawn, the
// build's cascade made from its parts, then its figures (cutoff shift,
// pass-band deviation, each section's f0 and Q), for Butterworth low-pass
// designs of orders 2, 5 and 10 (1 kHz, 10 kOhm; capacitors within 5 %,
// resistors within 1 %, uniform), 10,000 trials at a time, on one core and
// on all. How to build and run it: bench/CMakeLists.txt.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numbers>
#include <vector>

#include "design/measure.h"
#include "design/random.h"
#include "design/table.h"
#include "design/trials.h"

namespace {

using namespace quelvane;

constexpr int trials = 10000;
constexpr double resistor_tolerance = 0.01, capacitor_tolerance = 0.05;

Design butterworth_lowpass(int order) {
    Design d;
    d.order = order;
    d.cutoff_hz = 1000;
    d.equal = 10e3;
    for (int i = 1; i <= order; ++i) d.c[i] = fd[0][order][i] / (2 * std::numbers::pi * d.cutoff_hz * d.equal);
    return d;
}

// The parts: the capacitors, then the resistors along the path. A section
// holds one series value for now, so its first resistor's factor sets it;
// the others are drawn all the same, for their cost.
Cascade random_build(const Design& exact, std::uint32_t trial) {
    const auto factor = [&](int part, double tolerance) {
        return part_factor(Distribution::uniform, tolerance, Stream{1, trial, static_cast<std::uint16_t>(part)});
    };
    Design parts = exact;
    for (int i = 1; i <= exact.order; ++i) parts.c[i] *= factor(i - 1, capacitor_tolerance);
    double resistors[10];
    for (int i = 0; i < exact.order; ++i) resistors[i] = factor(exact.order + i, resistor_tolerance);
    Section sections[most_sections];
    Cascade c;
    c.count = sections_of(parts, sections);
    c.lowpass = true;
    c.scale_hz = exact.cutoff_hz;
    for (int s = 0; s < c.count; ++s) {
        sections[s].series *= resistors[sections[s].first - 1];
        c.sections[s] = transfer_function(sections[s]);
        c.orders[s] = sections[s].order;
    }
    return c;
}

void montecarlo(benchmark::State& state) {
    const Design exact = butterworth_lowpass(static_cast<int>(state.range(0)));
    const unsigned threads = state.range(1) == 0 ? default_threads() : static_cast<unsigned>(state.range(1));
    const Yardstick yardstick = yardstick_of(cascade_of(exact));
    std::vector<Measured> results(trials);
    for (auto _ : state) {
        run_trials<Measured>(results, threads, [&](std::size_t i) {
            return measured(yardstick, random_build(exact, static_cast<std::uint32_t>(i)));
        });
        benchmark::DoNotOptimize(results.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * trials);
    state.SetLabel(std::to_string(threads) + (threads == 1 ? " thread" : " threads"));
}

// {order, threads}: 0 threads for all of the machine's.
BENCHMARK(montecarlo)
    ->ArgNames({"order", "threads"})
    ->ArgsProduct({{2, 5, 10}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
