// Parts compensated for a real op-amp, the GBW a pass band needs, and the
// chooser that knows the op-amp, on a 9th-order low-pass design (with its
// three-pole section) and a 10th-order high-pass one with an op-amp of
// 1 MHz, 100 dB, 100 ohms and 5 pF.
//
// A run with --compensate and a choice of parts is the exact design's own
// run with the op-amp (result_of), the compensation and the choice around
// it: compare run_compensated with run_compensated/..._chosen.
#include <benchmark/benchmark.h>

#include "parts/choose.h"
#include "parts/compensate.h"
#include "parts/gbw.h"
#include "result/result.h"

namespace {

using namespace quelvane;

const Requirements lowpass{Family::chebyshev_1_db, Kind::lowpass, 9, 1000, 10e3f};
const Requirements highpass{Family::chebyshev_1_db, Kind::highpass, 10, 1000, 10e-9f};
const OpAmp real{1e6, 100, 100, 5e-12};

// A run's study with the op-amp, as --format=sections has it.
Study study_of(const Requirements& asked) {
    Study s;
    s.asked = asked;
    s.opamp = real;
    s.needs = {.sections = true, .filter = true, .sensitivities = true};
    return s;
}

void compensate(benchmark::State& state, const Requirements& asked) {
    const Design exact = *synthesized(asked);
    for (auto _ : state) benchmark::DoNotOptimize(compensated(exact, real));
}

void run_compensated(benchmark::State& state, const Requirements& asked, bool chosen) {
    const Study study = study_of(asked);
    for (auto _ : state) {
        const Result r = result_of(study);
        const Compensated c = compensated(r.exact, real);
        benchmark::DoNotOptimize(c);
        if (chosen) benchmark::DoNotOptimize(choose_parts(r.exact, c.design, Series::e12, Series::e96));
    }
}

// The chooser alone, around compensated parts, with the op-amp alone, and
// with an ideal one (where the GBW the choices need takes part).
void choose_around(benchmark::State& state, const Requirements& asked) {
    const Design exact = *synthesized(asked);
    const Design around = compensated(exact, real).design;
    for (auto _ : state) benchmark::DoNotOptimize(choose_parts(exact, around, Series::e12, Series::e96));
}

void choose_with_opamp(benchmark::State& state, const Requirements& asked) {
    Design exact = *synthesized(asked);
    exact.opamp = real;
    for (auto _ : state) benchmark::DoNotOptimize(choose_parts(exact, Series::e12, Series::e96));
}

void choose_ideal(benchmark::State& state, const Requirements& asked) {
    const Design exact = *synthesized(asked);
    for (auto _ : state) benchmark::DoNotOptimize(choose_parts(exact, Series::e12, Series::e96));
}

void gbw_built(benchmark::State& state, const Requirements& asked) {
    const Design exact = *synthesized(asked);
    for (auto _ : state) benchmark::DoNotOptimize(gbw_for_passband(exact, real));
}

void gbw_compensated(benchmark::State& state, const Requirements& asked) {
    const Design exact = *synthesized(asked);
    for (auto _ : state) benchmark::DoNotOptimize(gbw_for_passband_compensated(exact, real));
}

BENCHMARK_CAPTURE(compensate, lowpass_9, lowpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compensate, highpass_10, highpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_compensated, lowpass_9, lowpass, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_compensated, lowpass_9_chosen, lowpass, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_compensated, highpass_10, highpass, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_compensated, highpass_10_chosen, highpass, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(choose_around, lowpass_9_e12_e96, lowpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(choose_around, highpass_10_e12_e96, highpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(choose_with_opamp, lowpass_9_e12_e96, lowpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(choose_ideal, lowpass_9_e12_e96, lowpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(choose_ideal, highpass_10_e12_e96, highpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(gbw_built, lowpass_9, lowpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(gbw_built, highpass_10, highpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(gbw_compensated, lowpass_9, lowpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(gbw_compensated, highpass_10, highpass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
