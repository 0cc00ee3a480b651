// The step response of the longest designs: order 20, low- and high-pass,
// with an ideal op-amp (20 states) and a real one (40: each op-amp's own
// node and its output behind Rout with Cin), 1,000 points each.
#include <benchmark/benchmark.h>

#include "analysis/step.h"

namespace {

using namespace quelvane;

const OpAmp real_opamp{1e6, 100, 100, 5e-12};

Design design_of(Family family, Kind kind, int order, const OpAmp& opamp) {
    Requirements asked{family, kind, order, 1000, kind == Kind::lowpass ? 10e3f : 10e-9f};
    asked.synthesis = Synthesis::poles;
    Design d = *synthesized(asked);
    d.opamp = opamp;
    return d;
}

void step(benchmark::State& state, Family family, Kind kind, int order, const OpAmp& opamp) {
    const Design d = design_of(family, kind, order, opamp);
    for (auto _ : state) benchmark::DoNotOptimize(step_response(d));
}

BENCHMARK_CAPTURE(step, chebyshev_1_db_lowpass_20_ideal, Family::chebyshev_1_db, Kind::lowpass, 20, OpAmp{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step, chebyshev_1_db_highpass_20_ideal, Family::chebyshev_1_db, Kind::highpass, 20, OpAmp{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step, chebyshev_1_db_lowpass_20_real, Family::chebyshev_1_db, Kind::lowpass, 20, real_opamp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step, chebyshev_1_db_highpass_20_real, Family::chebyshev_1_db, Kind::highpass, 20, real_opamp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step, bessel_lowpass_20_ideal, Family::bessel, Kind::lowpass, 20, OpAmp{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step, butterworth_lowpass_10_real, Family::butterworth, Kind::lowpass, 10, real_opamp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
