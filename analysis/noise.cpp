#include "analysis/noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/nodal.h"
#include "numeric/elementary.h"

namespace quelvane {

namespace {


// What every frequency takes from the model: each source's density at its
// own place, in noise_sources_of's order, V^2/Hz or A^2/Hz.
// Each source's transfer is the difference of two entries of `into` (see
// densities_at), or one of them; -1 for none.
struct Sources {
    NoiseSources list;
    double density[most_noise_sources] = {};
    int plus[most_noise_sources] = {}, minus[most_noise_sources] = {};
    double output_weights[most_nodes] = {};  // of the unknowns in v(out)
};

// Where each source drives the circuit, as an index of `into`: a node's
// current (0 to nodes - 1), or an op-amp's e_n at its output row (nodes +
// the output node).
void places_of(const Circuit& c, Sources& s) {
    int r = 0;
    for (int i = 0; i < s.list.count; ++i) {
        const NoiseSource& source = s.list.at[i];
        s.plus[i] = s.minus[i] = -1;
        if (source.kind == NoiseKind::resistor) {
            // The sign goes with the power; a resistor to ground is its other end's.
            const Resistor& resistor = c.resistors[r++];
            s.plus[i] = resistor.to >= 0 ? resistor.to : resistor.from;
            s.minus[i] = resistor.to >= 0 ? resistor.from : -1;
        } else if (source.kind == NoiseKind::voltage) {
            s.plus[i] = c.nodes + c.output[source.section];
        } else {
            s.plus[i] = source.kind == NoiseKind::current_plus ? c.plus[source.section] : c.output[source.section];
        }
    }
}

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
    places_of(c, s);
    return s;
}

using nodal::Batch;
using nodal::lanes;

// A batch of up to `lanes` frequencies, solved side by side (the last one
// again where there are fewer).
void densities_at(const Circuit& c, const Sources& s, const double* hz, int count, NoiseDensity* out) {
    nodal::Equations<Batch> e;
    nodal::factored_at_hz(c, hz, count, e);
    Batch z[most_nodes];
    nodal::solve_transposed(e, s.output_weights, z);
    // The output's voltage for a unit current into each node (its row's
    // right side, which an output row weighs by rho), then for a unit e_n
    // in each output's row.
    Batch into[2 * most_nodes];
    for (int n = 0; n < c.nodes; ++n) {
        const int section = c.section_of_output[n];
        into[n] = section >= 0 ? e.rho[section] * z[n] : z[n];
        into[c.nodes + n] = z[n];
    }
    nodal::Pack total{};
    for (int i = 0; i < s.list.count; ++i) {
        const Batch t = s.minus[i] < 0 ? into[s.plus[i]] : into[s.plus[i]] - into[s.minus[i]];
        const nodal::Pack power = (t.re * t.re + t.im * t.im) * s.density[i];
        total += power;
        for (int l = 0; l < count; ++l) out[l].power[i] = power[l];
    }
    for (int l = 0; l < count; ++l) {
        out[l].hz = hz[l];
        out[l].density = std::sqrt(total[l]);
    }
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
    densities_at(c, sources_of(c, model), &hz, 1, &d);
    return d;
}

void noise_at(const Circuit& c, const NoiseModel& model, std::span<const double> hz, std::span<NoiseDensity> out) {
    const Sources s = sources_of(c, model);
    const std::size_t count = std::min(hz.size(), out.size());
    for (std::size_t i = 0; i < count; i += lanes)
        densities_at(c, s, &hz[i], static_cast<int>(std::min<std::size_t>(lanes, count - i)), &out[i]);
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
    double hz[lanes];
    NoiseDensity d[lanes];
    for (int first = 0; first <= steps; first += lanes) {
        const int count = std::min(lanes, steps + 1 - first);
        for (int l = 0; l < count; ++l) {
            const int k = first + l;
            hz[l] = k == steps ? high_hz : low_hz * math::exp(k * h);
        }
        densities_at(c, s, hz, count, d);
        for (int l = 0; l < count; ++l) {
            const double weight = weight_of(first + l, steps) * h * hz[l];
            for (int i = 0; i < s.list.count; ++i) total.power[i] += weight * d[l].power[i];
        }
    }
    double sum = 0;
    for (int i = 0; i < s.list.count; ++i) sum += total.power[i];
    total.rms = std::sqrt(sum);
    return total;
}

}  // namespace quelvane
