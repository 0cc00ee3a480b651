// The Monte Carlo analysis as the command line runs it, for a 10th-order
// Butterworth low-pass design (1 kHz, 10 kOhm; capacitors within 5 %,
// resistors within 1 %, uniform), each beside a plain baseline:
//
// - the response's band, --points=10000 (40,001 frequencies) of 10,000
//   builds on all cores, in build-frequencies a second; beside it the
//   plain way, a build and a frequency at a time (magnitude_db_at, its
//   logarithm at every point, the percentiles on one thread), over fewer
//   frequencies;
// - a million builds' figures (each section's f0 and Q, the cutoff shift,
//   the pass band) and their percentiles, on one core and on all; beside
//   them the same builds measured the long way (deviation_of and
//   figures_of), on one core;
// - the same with a real op-amp (1 MHz, 100 dB, 8 pF at each input): its
//   sections' own polynomials, a degree more, without an output
//   resistance; the chain of the sections' matrices with one of 75 Ohm.
//
// How to build and run it: bench/CMakeLists.txt.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analysis/deviation.h"
#include "analysis/response.h"
#include "tolerances/draw.h"
#include "tolerances/measure.h"
#include "tolerances/montecarlo.h"

namespace {

using namespace quelvane;

const Design butterworth10 = *synthesized({Family::butterworth, Kind::lowpass, 10, 1000.0f, 10000.0f});

// The design built with a real op-amp of the given output resistance.
Design with_opamp(double rout_ohm) {
    Design d = butterworth10;
    d.opamp = {1e6, 100, rout_ohm, 8e-12};
    return d;
}

Trials trials_of(long count, int threads) {
    Trials t;
    t.count = count;
    t.threads = threads;
    return t;
}

void response_band(benchmark::State& state) {
    const Trials trials = trials_of(10000, 0);
    const std::vector<double> hz = sweep_of(1000, 10000);
    for (auto _ : state) benchmark::DoNotOptimize(band_of(butterworth10, trials, hz, false));
    state.SetItemsProcessed(state.iterations() * trials.count * static_cast<long>(hz.size()));
    state.SetLabel("10000 builds x 40001 frequencies, all cores");
}

// The plain way, over 41 frequencies.
void response_band_plain(benchmark::State& state) {
    const Trials trials = trials_of(10000, 1);
    const std::vector<double> hz = sweep_of(1000, 10);
    for (auto _ : state) {
        std::vector<Cascade> builds;
        for (long i = 0; i < trials.count; ++i)
            builds.push_back(cascade_of(drawn(butterworth10, trials, static_cast<std::size_t>(i))));
        std::vector<double> db(builds.size());
        for (const double f : hz) {
            for (std::size_t i = 0; i < builds.size(); ++i) db[i] = magnitude_db_at(builds[i], f);
            benchmark::DoNotOptimize(percentiles_of(db));
        }
    }
    state.SetItemsProcessed(state.iterations() * trials.count * static_cast<long>(hz.size()));
    state.SetLabel("10000 builds x 41 frequencies, one core");
}

void million_trials(benchmark::State& state) {
    const Trials trials = trials_of(1000000, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(run_monte_carlo(butterworth10, butterworth10, trials, {}));
    state.SetItemsProcessed(state.iterations() * trials.count);
    state.SetLabel(state.range(0) == 1 ? "one core" : "all cores");
}

// Ohms of output resistance as the second argument.
void million_trials_opamp(benchmark::State& state) {
    const Trials trials = trials_of(1000000, static_cast<int>(state.range(0)));
    const Design built = with_opamp(static_cast<double>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(run_monte_carlo(butterworth10, built, trials, {}));
    state.SetItemsProcessed(state.iterations() * trials.count);
    state.SetLabel(std::string(state.range(0) == 1 ? "one core" : "all cores") +
                   (state.range(1) == 0 ? ", op-amp" : ", op-amp with Rout"));
}

void response_band_opamp(benchmark::State& state) {
    const Trials trials = trials_of(10000, 0);
    const std::vector<double> hz = sweep_of(1000, 10000);
    const Design built = with_opamp(static_cast<double>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(band_of(built, trials, hz, false));
    state.SetItemsProcessed(state.iterations() * trials.count * static_cast<long>(hz.size()));
    state.SetLabel(state.range(0) == 0 ? "op-amp, all cores" : "op-amp with Rout, all cores");
}

// The long way, over 200 builds.
void million_trials_plain(benchmark::State& state) {
    const Trials trials = trials_of(200, 1);
    for (auto _ : state)
        for (long i = 0; i < trials.count; ++i) {
            const Design d = drawn(butterworth10, trials, static_cast<std::size_t>(i));
            benchmark::DoNotOptimize(deviation_of(d, butterworth10));
            for (int s = 0; s < d.count; ++s) benchmark::DoNotOptimize(figures_of(d.sections[s]));
        }
    state.SetItemsProcessed(state.iterations() * trials.count);
    state.SetLabel("the long way, 200 builds, one core");
}

BENCHMARK(response_band)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(response_band_plain)->Unit(benchmark::kMillisecond);
// 0 threads for all of the machine's.
BENCHMARK(million_trials)->ArgName("threads")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(million_trials_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(million_trials_opamp)
    ->ArgNames({"threads", "rout"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 75})
    ->Args({0, 75})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(response_band_opamp)->ArgName("rout")->Arg(0)->Arg(75)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
