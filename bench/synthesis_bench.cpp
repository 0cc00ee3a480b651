// What a row of element values costs from the family alone: the
// prototype's poles and the sections' values. Bessel's roots, polished in
// twice double precision, are the dearest; order 20 is the most there is.
#include <benchmark/benchmark.h>

#include "filter/synthesis.h"

namespace {

using namespace quelvane;

void row(benchmark::State& state, Family family) {
    const int order = static_cast<int>(state.range(0));
    NormalizedRow made;
    for (auto _ : state) {
        benchmark::DoNotOptimize(normalized_row(family, order, made));
        benchmark::DoNotOptimize(made);
    }
}

BENCHMARK_CAPTURE(row, bessel, Family::bessel)->Arg(20)->Arg(19)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(row, chebyshev_1_db, Family::chebyshev_1_db)->Arg(20)->Arg(19)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(row, butterworth, Family::butterworth)->Arg(20)->Arg(19)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
