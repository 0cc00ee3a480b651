#include "analysis/noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/nodal.h"
#include "numeric/elementary.h"

namespace quelvane {

namespace {

constexpr double two_pi = 2 * std::numbers::pi;

// What every frequency takes from the model: each source's density at its
// own place, in noise_sources_of's order, V^2/Hz or A^2/Hz.
struct Sources {
    NoiseSources list;
    double density[most_noise_sources] = {};
    double output_weights[most_nodes] = {};  // of the unknowns in v(out)
};

Sources sources_of(const Circuit& c, const NoiseModel& model) {
    Sources s;
    s.list = noise_sources_of(c);
    const double four_kt = 4 * boltzmann * (model.celsius + 273.15);
    for (int i = 0; i < s.list.count; ++i) {
        const NoiseSource& source = s.list.at[i];
        s.density[i] = source.kind == NoiseKind::resistor  ? four_kt / source.part.value
                       : source.kind == NoiseKind::voltage ? model.voltage * model.voltage
                                                           : model.current * model.current;
    }
    const int out = c.nodes - 1;
    for (int k = 0; k < c.term_count[out]; ++k) s.output_weights[c.terms[out][k]] = 1;
    return s;
}

// The output's voltage for a unit current into node n: its row's right
// side, which an output row weighs by rho.
Complex into(const nodal::Equations<Complex>& e, const Circuit& c, const Complex z[], int node) {
    if (node < 0) return 0;
    const int section = c.section_of_output[node];
    return section >= 0 ? e.rho[section] * z[node] : z[node];
}

void density_at(const Circuit& c, const Sources& s, double hz, NoiseDensity& out) {
    nodal::Equations<Complex> e;
    nodal::assemble(c, Complex(0, two_pi * hz), 1, e);
    nodal::factor(e);
    Complex z[most_nodes];
    nodal::solve_transposed(e, s.output_weights, z);
    out.hz = hz;
    double total = 0;
    int r = 0;
    for (int i = 0; i < s.list.count; ++i) {
        const NoiseSource& source = s.list.at[i];
        Complex transfer;
        if (source.kind == NoiseKind::resistor) {
            const Resistor& resistor = c.resistors[r++];
            transfer = into(e, c, z, resistor.to) - into(e, c, z, resistor.from);
        } else {
            const int o = c.output[source.section];
            transfer = source.kind == NoiseKind::voltage        ? z[o]
                       : source.kind == NoiseKind::current_plus ? z[c.plus[source.section]]
                                                                : e.rho[source.section] * z[o];
        }
        out.power[i] = std::norm(transfer) * s.density[i];
        total += out.power[i];
    }
    out.density = std::sqrt(total);
}

}  // namespace

NoiseSources noise_sources_of(const Circuit& c) {
    NoiseSources s;
    int r = 0;
    for (int k = 0; k < c.count; ++k) {
        for (; r < c.resistor_count && c.resistors[r].section == k; ++r)
            s.at[s.count++] = {NoiseKind::resistor, k, c.resistors[r].part};
        for (NoiseKind kind : {NoiseKind::voltage, NoiseKind::current_plus, NoiseKind::current_minus})
            s.at[s.count++] = {kind, k, Part{}};
    }
    return s;
}

NoiseDensity noise_at(const Circuit& c, const NoiseModel& model, double hz) {
    NoiseDensity d;
    density_at(c, sources_of(c, model), hz, d);
    return d;
}

void noise_at(const Circuit& c, const NoiseModel& model, std::span<const double> hz, std::span<NoiseDensity> out) {
    const Sources s = sources_of(c, model);
    for (std::size_t i = 0; i < hz.size() && i < out.size(); ++i) density_at(c, s, hz[i], out[i]);
}

// The weight of point k of steps + 1 in units of the step: the trapezoid
// rule's inside, and Gregory's ends (1/N^4 accurate, as in Numerical
// Recipes' extended formula) at either end. Inside, for a smooth integrand,
// the trapezoid rule's error falls exponentially with the points, where
// Simpson's falls as a power: at 200 a decade through a peak of Q 29, 5e-5
// against 1e-3. The ends take a band that stops inside the pass band.
double weight_of(int k, int steps) {
    constexpr double ends[] = {3.0 / 8, 7.0 / 6, 23.0 / 24};
    const int from_end = std::min(k, steps - k);
    return from_end < 3 ? ends[from_end] : 1;
}

// In u = ln f the integral of S df is that of S f du.
NoiseTotal noise_between(const Circuit& c, const NoiseModel& model, double low_hz, double high_hz, int per_decade) {
    NoiseTotal total;
    if (!(high_hz > low_hz) || low_hz <= 0) return total;
    const Sources s = sources_of(c, model);
    const double span = math::log(high_hz / low_hz);
    const int steps = std::max(6, static_cast<int>(std::ceil(span / std::numbers::ln10 * per_decade)));
    const double h = span / steps;
    NoiseDensity d;
    for (int k = 0; k <= steps; ++k) {
        const double hz = k == steps ? high_hz : low_hz * math::exp(k * h);
        density_at(c, s, hz, d);
        const double weight = weight_of(k, steps) * h * hz;
        for (int i = 0; i < s.list.count; ++i) total.power[i] += weight * d.power[i];
    }
    double sum = 0;
    for (int i = 0; i < s.list.count; ++i) sum += total.power[i];
    total.rms = std::sqrt(sum);
    return total;
}

}  // namespace quelvane
