// What choosing parts from two series costs beside everything else a run
// works out for the same design: a 9th-order low-pass design (with its
// three-pole section) and a 10th-order high-pass one, each with E12
// capacitors and E96 resistors, and with one series.
#include <benchmark/benchmark.h>

#include "parts/choose.h"
#include "result/result.h"

namespace {

using namespace quelvane;

const Requirements lowpass{Family::chebyshev_1_db, Kind::lowpass, 9, 1000, 10e3f};
const Requirements highpass{Family::chebyshev_1_db, Kind::highpass, 10, 1000, 10e-9f};

void choose(benchmark::State& state, const Requirements& asked, Series capacitors, Series resistors) {
    const Design exact = *synthesized(asked);
    for (auto _ : state) benchmark::DoNotOptimize(choose_parts(exact, capacitors, resistors));
}

// The design and its figures as every run works them out, without the choice.
void exact_result(benchmark::State& state, const Requirements& asked) {
    Study study;
    study.asked = asked;
    study.needs = {.sections = true, .filter = true, .sensitivities = true};
    for (auto _ : state) benchmark::DoNotOptimize(result_of(study));
}

BENCHMARK_CAPTURE(choose, lowpass_9_e12_e96, lowpass, Series::e12, Series::e96)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(choose, highpass_10_e12_e96, highpass, Series::e12, Series::e96)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(choose, lowpass_9_e12_e24, lowpass, Series::e12, Series::e24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(choose, lowpass_9_e6_e96, lowpass, Series::e6, Series::e96)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(choose, lowpass_9_e12_only, lowpass, Series::e12, Series::none)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(choose, lowpass_9_e96_only, lowpass, Series::none, Series::e96)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exact_result, lowpass_9, lowpass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exact_result, highpass_10, highpass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
