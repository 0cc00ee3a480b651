// The whole circuit's hot paths: the noise of a 10th-order design over
// 2,000 frequencies (one factoring and one transposed solve each), its rms,
// its response over a sweep with the phase followed, and each section's
// poles followed from the ideal ones; every section's sensitivities with
// the op-amp (each part moved, its own section's poles followed again),
// beside the plain way of following every section's for each move.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/circuit_poles.h"
#include "analysis/noise.h"
#include "analysis/sensitivity.h"

namespace {

using namespace quelvane;

const OpAmp real_opamp{1e6, 100, 100, 5e-12};
const NoiseModel noise{10e-9, 1e-12, 27};

Design design_of(Kind kind, int order, const OpAmp& opamp) {
    Design d = *synthesized(Requirements{Family::chebyshev_1_db, kind, order, 1000, kind == Kind::lowpass ? 10e3f : 10e-9f});
    d.opamp = opamp;
    return d;
}

// 2,000 points over four decades.
std::vector<double> frequencies() {
    std::vector<double> hz;
    for (int i = 0; i < 2000; ++i) hz.push_back(10 * std::pow(10.0, 4.0 * i / 1999));
    return hz;
}

void noise_density(benchmark::State& state, Kind kind, const OpAmp& opamp) {
    const Circuit circuit = circuit_of(design_of(kind, 10, opamp));
    const std::vector<double> hz = frequencies();
    std::vector<NoiseDensity> out(hz.size());
    for (auto _ : state) {
        noise_at(circuit, noise, hz, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void noise_rms(benchmark::State& state) {
    const Circuit circuit = circuit_of(design_of(Kind::lowpass, 10, real_opamp));
    for (auto _ : state) benchmark::DoNotOptimize(noise_between(circuit, noise, 10, 100e3));
}

void response_sweep(benchmark::State& state, bool with_phase) {
    const Circuit circuit = circuit_of(design_of(Kind::lowpass, 10, real_opamp));
    const std::vector<double> sweep = sweep_of(1000);
    std::vector<Response> out(sweep.size());
    for (auto _ : state) {
        if (with_phase) {
            responses_at(circuit, sweep, out);
        } else {
            for (std::size_t i = 0; i < sweep.size(); ++i) out[i] = response_at(circuit, sweep[i], false);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void poles(benchmark::State& state, Kind kind, int order) {
    const Design d = design_of(kind, order, OpAmp{100e3, 100, 100, 5e-12});
    for (auto _ : state) benchmark::DoNotOptimize(circuit_poles(d));
}

void sensitivities(benchmark::State& state, int order) {
    const Design d = design_of(Kind::lowpass, order, real_opamp);
    Sensitivity out[6];
    for (auto _ : state)
        for (int i = 0; i < d.count; ++i) {
            sensitivities_with_opamp(d, i, out, nullptr);
            benchmark::DoNotOptimize(out);
        }
}

// The plain way: the whole circuit's figures for each part moved, as many
// moves (each part up and down at two steps).
void sensitivities_plain(benchmark::State& state, int order) {
    const Design d = design_of(Kind::lowpass, order, real_opamp);
    Figures figures[most_sections];
    for (auto _ : state)
        for (int i = 0; i < d.count; ++i) {
            const Section& s = d.sections[i];
            for (int part = 0; part < 2 * s.order; ++part)
                for (double factor : {1 + 1e-5, 1 / (1 + 1e-5), 1 + 2e-5, 1 / (1 + 2e-5)}) {
                    Design changed = d;
                    Section& moved = changed.sections[i];
                    (part < s.order ? moved.series[part] : moved.computed[part - s.order]).value *= factor;
                    circuit_figures(changed, figures);
                    benchmark::DoNotOptimize(figures);
                }
        }
}

BENCHMARK_CAPTURE(noise_density, lowpass_10_real_2000_points, Kind::lowpass, real_opamp)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(noise_density, highpass_10_real_2000_points, Kind::highpass, real_opamp)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(noise_density, lowpass_10_ideal_2000_points, Kind::lowpass, OpAmp{})->Unit(benchmark::kMicrosecond);
BENCHMARK(noise_rms)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(response_sweep, lowpass_10_201_points_with_phase, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(response_sweep, lowpass_10_201_points_without_phase, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(poles, lowpass_10, Kind::lowpass, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(poles, highpass_9, Kind::highpass, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sensitivities, lowpass_10, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sensitivities_plain, lowpass_10, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sensitivities, lowpass_20, 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sensitivities_plain, lowpass_20, 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
