// What a row of element values costs from the family alone: the
// prototype's poles and the sections' values. Bessel's roots, polished in
// twice double precision, are the dearest; order 20 is the most there is.
#include <benchmark/benchmark.h>

#include "filter/synthesis.h"

namespace {

using namespace quelvane;

void row(benchmark::State& state, Response response, double ripple_db) {
    const int order = static_cast<int>(state.range(0));
    NormalizedRow made;
    for (auto _ : state) {
        benchmark::DoNotOptimize(normalized_row(response, ripple_db, order, made));
        benchmark::DoNotOptimize(made);
    }
}

BENCHMARK_CAPTURE(row, bessel, Response::bessel, 0.0)->Arg(20)->Arg(19)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(row, chebyshev_1_db, Response::chebyshev, 1.0)->Arg(20)->Arg(19)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(row, butterworth, Response::butterworth, 0.0)->Arg(20)->Arg(19)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
