/*
 * Works out how far a build, taken as a whole circuit, departs from the exact design. The exact
 * design becomes a cascade that serves as the reference, and the build becomes a circuit that is
 * asked for its power gain at single frequencies. The sections' figures are followed from the
 * exact design's own figures, so those are filled in first. Edges come from a sweep and bisection
 * on the circuit, and the pass band's deviation from a maximum over fixed points.
 */
#include "circuit_measured.h"

#include <cmath>
#include <optional>

#include "analysis/circuit.h"
#include "analysis/circuit_poles.h"

namespace test {

using namespace quelvane;

namespace {

// deviation_of's edge_at on the circuit: from a decade beyond from_hz
// toward the pass band in steps of 10^(1/200), then fifty halvings.
std::optional<double> circuit_edge(const Circuit& c, bool lowpass, double level, double from_hz) {
    const auto passes = [&](double hz) { return power_at(c, hz) >= level; };
    const double factor = std::pow(10.0, 1.0 / 200);
    double outer = lowpass ? from_hz * 10 : from_hz / 10, inner = outer;
    // 400 steps of 1/200 decade cover two decades, so the search ends a decade inside from_hz.
    for (int i = 0; i < 400 && !passes(inner); ++i) {
        outer = inner;
        inner = lowpass ? inner / factor : inner * factor;
    }
    if (!passes(inner)) return std::nullopt;
    for (int i = 0; i < 50; ++i) {
        // The geometric mean halves the bracket on a logarithmic scale; outer keeps failing the
        // level and inner keeps passing it.
        const double middle = std::sqrt(inner * outer);
        (passes(middle) ? inner : outer) = middle;
    }
    return std::sqrt(inner * outer);
}

}  // namespace

Measured circuit_measured(const Design& exact, const Design& build) {
    const Cascade ideal = cascade_of(exact);
    const Circuit circuit = circuit_of(build);
    const bool low = exact.kind == Kind::lowpass;
    const double fc = exact.cutoff_hz;
    Measured m;
    Figures references[most_sections];
    for (int s = 0; s < exact.count; ++s) references[s] = figures_of(exact.sections[s]);
    circuit_figures(build, m.sections, references);
    const double f3db = edge_at(ideal, half_power, fc).value_or(fc);
    const auto shift = [](std::optional<double> hz, double from) -> std::optional<double> {
        if (!hz) return std::nullopt;
        return *hz / from - 1;
    };
    m.deviation.f3db_shift = shift(circuit_edge(circuit, low, half_power, f3db), f3db);
    // The level is the ideal's own power at fc, not half power.
    m.deviation.cutoff_shift = shift(circuit_edge(circuit, low, power_at(ideal, fc), fc), fc);
    double hz[pass_band_points];
    pass_band_hz(fc, exact.kind, hz);
    for (const double f : hz) {
        const double apart = std::abs(10 * std::log10(power_at(circuit, f)) - 10 * std::log10(power_at(ideal, f)));
        m.deviation.pass_band_db = std::max(m.deviation.pass_band_db, apart);
    }
    return m;
}

double circuit_attenuation_db(const Design& build, double hz) { return -10 * std::log10(power_at(circuit_of(build), hz)); }

}  // namespace test
