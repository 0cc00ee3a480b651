// Trials per second of the Monte Carlo analysis as the command line runs
// it: every part of every build drawn, the build's cascade made from its
// parts, its figures (cutoff shift, pass-band deviation, each section's f0
// and Q), and their percentiles, for Butterworth low-pass designs of orders
// 2, 5 and 10 (1 kHz, 10 kOhm; capacitors within 5 %, resistors within 1 %,
// uniform), 10,000 trials at a time, on one core and on all. Beside it the
// plain baseline: the same builds measured the long way (deviation_of and
// figures_of), on one core. How to build and run it: bench/CMakeLists.txt.
#include <benchmark/benchmark.h>

#include "analysis/response.h"
#include "tolerances/montecarlo.h"
#include "tolerances/random.h"

namespace {

using namespace quelvane;

constexpr long trials = 10000;

Design butterworth_lowpass(int order) { return *synthesized({Family::butterworth, Kind::lowpass, order, 1000.0f, 10000.0f}); }

void montecarlo(benchmark::State& state) {
    const Design exact = butterworth_lowpass(static_cast<int>(state.range(0)));
    Trials t;
    t.count = trials;
    t.threads = static_cast<int>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(run_monte_carlo(exact, exact, t, {}));
    state.SetItemsProcessed(state.iterations() * trials);
    state.SetLabel(state.range(1) == 1 ? "1 thread" : "all threads");
}

// The baseline: one build at a time through the general code.
void long_way(benchmark::State& state) {
    const Design exact = butterworth_lowpass(static_cast<int>(state.range(0)));
    constexpr long builds = 200;
    for (auto _ : state) {
        for (long i = 0; i < builds; ++i) {
            Design d = exact;
            std::uint16_t part = 0;
            for (int s = 0; s < d.count; ++s)
                for (Part* p : {&d.sections[s].series[0], &d.sections[s].series[1], &d.sections[s].computed[0],
                                &d.sections[s].computed[1]})
                    p->value *= part_factor(Distribution::uniform, p->resistor() ? 0.01 : 0.05,
                                            Stream{1, static_cast<std::uint32_t>(i), part++});
            benchmark::DoNotOptimize(deviation_of(d, exact));
            for (int s = 0; s < d.count; ++s) benchmark::DoNotOptimize(figures_of(d.sections[s]));
        }
    }
    state.SetItemsProcessed(state.iterations() * builds);
}

// {order, threads}: 0 threads for all of the machine's.
BENCHMARK(montecarlo)
    ->ArgNames({"order", "threads"})
    ->ArgsProduct({{2, 5, 10}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(long_way)->ArgName("order")->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
