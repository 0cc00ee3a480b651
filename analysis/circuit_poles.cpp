#include "analysis/circuit_poles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/nodal.h"

namespace quelvane {

namespace {

using nodal::Dual;
using nodal::reciprocal;

constexpr double two_pi = 2 * std::numbers::pi;

double ratio_distance(double a, double b) { return std::abs(std::log(a / b)); }

// The section's poles with an ideal op-amp, from its own transfer function.
SectionPoles ideal_poles(const Section& section, const Figures* reference) {
    Complex roots[Polynomial::most];
    const int count = roots_of(transfer_function(section).denominator, roots);
    const double scale = two_pi * section.scale_hz;
    for (int i = 0; i < count; ++i) roots[i] *= scale;
    SectionPoles poles;
    int real = -1;
    if (section.order == 3) {
        // The one figures_of takes for the real pole.
        const double pole_hz = figures_of(section, 0, reference).pole_hz;
        for (int i = 0; i < count; ++i)
            if (roots[i].imag() == 0.0 &&
                (real < 0 || ratio_distance(-roots[i].real() / two_pi, pole_hz) <
                                 ratio_distance(-roots[real].real() / two_pi, pole_hz)))
                real = i;
        poles.real = roots[real].real();
    }
    int paired = 0;
    for (int i = 0; i < count && paired < 2; ++i)
        if (i != real) poles.pair[paired++] = roots[i];
    if (poles.pair[0].imag() < 0) std::swap(poles.pair[0], poles.pair[1]);
    return poles;
}

// Newton's method on det Y(s) with the op-amp's departures scaled by t, the
// roots in `known` divided out: d ln(det / prod (s - k)) / ds.
struct Newton {
    const Circuit& circuit;
    double t;

    Complex step(Complex s, const Complex* known, int count) const {
        nodal::Equations<Dual> e;
        nodal::assemble(circuit, Dual{s, 1}, t, e);
        Complex l = nodal::log_derivative(e);
        for (int i = 0; i < count; ++i) l -= reciprocal(s - known[i]);
        return -reciprocal(l);
    }

    // The root reached from start; whether it converged.
    bool root(Complex& s, const Complex* known = nullptr, int count = 0) const {
        for (int i = 0; i < 16; ++i) {
            const Complex d = step(s, known, count);
            if (!std::isfinite(d.real()) || !std::isfinite(d.imag())) return false;
            s += d;
            if (std::norm(d) <= 1e-26 * std::norm(s)) return true;
        }
        return false;
    }
};

// A section's poles as one vector: the real pole, then the pair.
struct Tracked {
    Complex at[3];
};

Tracked tracked_of(const SectionPoles& p) { return {{p.real, p.pair[0], p.pair[1]}}; }

SectionPoles poles_of(const Tracked& t) {
    SectionPoles p;
    p.real = t.at[0].real();
    p.pair[0] = t.at[1], p.pair[1] = t.at[2];
    return p;
}

bool nearly_real(Complex z) { return std::abs(z.imag()) <= 1e-9 * magnitude(z); }

// The pair at t from the predicted one: the upper pole, its conjugate; or,
// once on the axis, the other real pole with the first divided out. Two
// real poles near each other start off the axis, where they meet and part.
bool corrected_pair(const Newton& newton, Complex& first, Complex& second) {
    if (nearly_real(first) && nearly_real(second) && magnitude(first - second) < 0.2 * magnitude(first))
        first += Complex(0, 0.1 * magnitude(first - second) + 1e-6 * magnitude(first));
    if (!newton.root(first)) return false;
    if (!nearly_real(first)) {
        if (first.imag() < 0) first = std::conj(first);
        second = std::conj(first);
        return true;
    }
    first = first.real();
    if (nearly_real(second) && magnitude(second - first) < 1e-6 * magnitude(first)) second *= 1.001;
    if (!newton.root(second, &first, 1)) return false;
    second = second.real();
    return true;
}

bool corrected(const Circuit& c, int order, double t, Tracked& p) {
    const Newton newton{c, t};
    if (order == 3) {
        if (!newton.root(p.at[0])) return false;
        p.at[0] = p.at[0].real();
    }
    return corrected_pair(newton, p.at[1], p.at[2]);
}

// Whether a step moved no pole far from where the one before pointed: a
// pole that jumped to another root moves farther.
bool smooth(const Tracked& from, const Tracked& predicted, const Tracked& to, int order) {
    for (int i = order == 3 ? 0 : 1; i < 3; ++i)
        if (magnitude(to.at[i] - predicted.at[i]) > 0.1 * magnitude(predicted.at[i] - from.at[i]) + 1e-4 * magnitude(from.at[i]))
            return false;
    return true;
}

// From t = 0 to 1, each step predicted along the last and corrected by
// Newton's method, halved where it does not converge or turns sharply.
bool followed(const Circuit& c, int order, Tracked& poles) {
    Tracked before = poles;
    double t = 0, last_step = 0, step = 0.125;
    while (t < 1) {
        step = std::min(step, 1 - t);
        Tracked predicted = poles;
        if (last_step > 0)
            for (int i = 0; i < 3; ++i) predicted.at[i] += (poles.at[i] - before.at[i]) * (step / last_step);
        Tracked next = predicted;
        if (corrected(c, order, t + step, next) && smooth(poles, predicted, next, order)) {
            before = poles, poles = next;
            t = step >= 1 - t ? 1 : t + step;
            last_step = step;
            step = std::min(2 * step, 0.25);
        } else if ((step /= 2) < 1e-6) {
            return false;
        }
    }
    return true;
}

}  // namespace

CircuitPoles circuit_poles(const Design& design, const Figures* references) {
    CircuitPoles out;
    out.count = design.count;
    const Circuit c = circuit_of(design);
    for (int i = 0; i < design.count; ++i) {
        const Section& s = design.sections[i];
        out.sections[i] = ideal_poles(s, references != nullptr ? &references[i] : nullptr);
        if (c.ideal) continue;
        Tracked poles = tracked_of(out.sections[i]);
        if (!followed(c, s.order, poles)) out.followed = false;
        out.sections[i] = poles_of(poles);
    }
    return out;
}

Figures figures_of(const SectionPoles& poles, int order) {
    Figures f;
    if (order == 3) f.pole_hz = std::abs(poles.real) / two_pi;
    const double w0 = std::sqrt(magnitude(poles.pair[0] * poles.pair[1]));
    f.f0_hz = w0 / two_pi;
    f.q = w0 / -(poles.pair[0] + poles.pair[1]).real();
    return f;
}

void circuit_figures(const Design& design, Figures out[most_sections], const Figures* references) {
    if (design.opamp.ideal()) {
        for (int i = 0; i < design.count; ++i)
            out[i] = figures_of(design.sections[i], 0, references != nullptr ? &references[i] : nullptr);
        return;
    }
    const CircuitPoles poles = circuit_poles(design, references);
    for (int i = 0; i < design.count; ++i) out[i] = figures_of(poles.sections[i], design.sections[i].order);
}

}  // namespace quelvane
