#include "analysis/circuit_poles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/nodal.h"
#include "numeric/elementary.h"

namespace quelvane {

namespace {

using nodal::Dual;

constexpr double two_pi = 2 * std::numbers::pi;

double ratio_distance(double a, double b) { return std::abs(math::log(a / b)); }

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
// The equations are assembled anew at every point, every entry written:
// one scratch space serves a whole search (made afresh, its zeros alone
// would cost more than the elimination).
struct Newton {
    const Circuit& circuit;
    double t;
    nodal::Equations<Dual>& scratch;

    nodal::Determinant at(Complex s) const {
        nodal::assemble(circuit, Dual{s, 1}, t, scratch);
        return nodal::determinant(scratch);
    }

    Complex step(Complex s, const Complex* known, int count) const {
        Complex l = at(s).log_derivative;
        for (int i = 0; i < count; ++i) l -= reciprocal(s - known[i]);
        return -reciprocal(l);
    }

    // The root reached from start; whether it converged: to a step of a
    // part in 10^13, or to where rounding in the determinant stops the steps
    // from shrinking (or leaves a pivot exactly zero), short of a part in
    // 10^9.
    bool root(Complex& s, const Complex* known = nullptr, int count = 0) const {
        double last = INFINITY;
        for (int i = 0; i < 20; ++i) {
            const Complex d = step(s, known, count);
            if (!std::isfinite(d.real()) || !std::isfinite(d.imag())) return last <= 1e-18;
            s += d;
            const double size = std::norm(d) / std::norm(s);
            if (size <= 1e-26 || (size <= 1e-18 && size > 0.25 * last)) return true;
            last = size;
        }
        return false;
    }
};

// The pair as the quadratic s^2 - sum s + product, whose coefficients
// stay smooth where its two poles meet and part (a low Q pair may).
struct Quadratic {
    double sum = 0, product = 0;
};

struct Roots {
    Complex first, second;  // the upper one first, or the nearer to zero
};

Roots roots_of(const Quadratic& q) {
    const double half = q.sum / 2, d = half * half - q.product;
    if (d < 0) return {Complex(half, std::sqrt(-d)), Complex(half, -std::sqrt(-d))};
    // The larger root without cancellation, the smaller from the product.
    const double larger = half < 0 ? half - std::sqrt(d) : half + std::sqrt(d);
    return {q.product / larger, larger};
}

Quadratic quadratic_of(Complex first, Complex second) {
    return {(first + second).real(), (first * second).real()};
}

// A section's poles: the real one, and the pair.
struct Tracked {
    double real = 0;
    Quadratic pair;
};

Tracked tracked_of(const SectionPoles& p) { return {p.real, quadratic_of(p.pair[0], p.pair[1])}; }

SectionPoles poles_of(const Tracked& t) {
    SectionPoles p;
    p.real = t.real;
    const Roots r = roots_of(t.pair);
    p.pair[0] = r.first, p.pair[1] = r.second;
    return p;
}

// f mod q = a s + b for f = det Y: zero when q divides f, a pair of
// equations whose Jacobian in (sum, product) stays regular where the two
// roots meet, unlike Newton's method on either. From f at each root; from
// f and f' at their middle where they (nearly) coincide.
struct Remainder {
    Complex a, b;
};

Remainder remainder_of(const Newton& newton, const Quadratic& q) {
    const Roots r = roots_of(q);
    const Complex middle = q.sum / 2, half = (r.first - r.second) / 2.0;
    if (magnitude(half) < 1e-6 * magnitude(middle)) {
        const nodal::Determinant f = newton.at(middle);
        const Complex slope = f.value * f.log_derivative;
        return {slope, f.value - middle * slope};
    }
    const Complex f1 = newton.at(r.first).value, f2 = newton.at(r.second).value;
    const Complex a = (f1 - f2) * reciprocal(r.first - r.second);
    return {a, (f1 + f2) / 2.0 - middle * a};
}

// Newton's method on the remainder, its Jacobian by differences.
bool corrected_quadratic(const Newton& newton, Quadratic& q) {
    for (int i = 0; i < 20; ++i) {
        const Remainder r = remainder_of(newton, q);
        const double ds = 1e-7 * std::abs(q.sum), dp = 1e-7 * std::abs(q.product);
        const Remainder by_sum = remainder_of(newton, {q.sum + ds, q.product});
        const Remainder by_product = remainder_of(newton, {q.sum, q.product + dp});
        const Complex aa = (by_sum.a - r.a) / ds, ap = (by_product.a - r.a) / dp;
        const Complex ba = (by_sum.b - r.b) / ds, bp = (by_product.b - r.b) / dp;
        const Complex inverse = reciprocal(aa * bp - ap * ba);
        const double step_sum = -((bp * r.a - ap * r.b) * inverse).real();
        const double step_product = -((aa * r.b - ba * r.a) * inverse).real();
        if (!std::isfinite(step_sum) || !std::isfinite(step_product)) return false;
        q.sum += step_sum, q.product += step_product;
        if (std::abs(step_sum) <= 1e-12 * std::abs(q.sum) && std::abs(step_product) <= 1e-12 * std::abs(q.product))
            return true;
    }
    return false;
}

bool nearly_real(Complex z) { return std::abs(z.imag()) <= 1e-9 * magnitude(z); }

// The pair at t from the predicted one. Poles well apart are each found by
// Newton's method: the upper one, whose conjugate is the other, or each of
// two real ones (the second with the first divided out); near each other,
// they are found together as their quadratic.
bool corrected_pair(const Newton& newton, Quadratic& q) {
    const Roots predicted = roots_of(q);
    if (magnitude(predicted.first - predicted.second) < 0.5 * magnitude(predicted.first))
        return corrected_quadratic(newton, q);
    Complex first = predicted.first, second = predicted.second;
    if (!newton.root(first)) return false;
    if (!nearly_real(first)) {
        q = {2 * first.real(), std::norm(first)};
        return true;
    }
    first = first.real();
    if (!newton.root(second, &first, 1)) return false;
    q = quadratic_of(first, second.real());
    return true;
}

bool corrected(const Circuit& c, int order, double t, Tracked& p, nodal::Equations<Dual>& scratch) {
    const Newton newton{c, t, scratch};
    if (order == 3) {
        Complex real = p.real;
        if (!newton.root(real)) return false;
        p.real = real.real();
    }
    return corrected_pair(newton, p.pair);
}

// Whether a step moved nothing far from where the one before pointed (a
// pole that jumped to another root moves farther); the first, with nothing
// to point, nothing by more than 5 %.
bool near(double to, double predicted, double from, bool first) {
    const double allowed = first ? 0.05 * std::abs(from) : 0.1 * std::abs(predicted - from) + 1e-4 * std::abs(from);
    return std::abs(to - predicted) <= allowed;
}

bool smooth(const Tracked& from, const Tracked& predicted, const Tracked& to, int order, bool first) {
    return (order != 3 || near(to.real, predicted.real, from.real, first)) &&
           near(to.pair.sum, predicted.pair.sum, from.pair.sum, first) &&
           near(to.pair.product, predicted.pair.product, from.pair.product, first);
}

Tracked extrapolated(const Tracked& now, const Tracked& before, double ratio) {
    const auto along = [&](double a, double b) { return a + (a - b) * ratio; };
    return {along(now.real, before.real),
            {along(now.pair.sum, before.pair.sum), along(now.pair.product, before.pair.product)}};
}

// From t = 0 to 1, each step predicted along the last and corrected by
// Newton's method, halved where it does not converge or turns sharply.
bool followed(const Circuit& c, int order, Tracked& poles, nodal::Equations<Dual>& scratch) {
    Tracked before = poles;
    double t = 0, last_step = 0, step = 0.125;
    while (t < 1) {
        step = std::min(step, 1 - t);
        const Tracked predicted = last_step > 0 ? extrapolated(poles, before, step / last_step) : poles;
        Tracked next = predicted;
        if (corrected(c, order, t + step, next, scratch) && smooth(poles, predicted, next, order, last_step == 0)) {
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

// A section's poles as points: the pair's, then a three-pole section's
// real one. Returns their number.
int points_of(const SectionPoles& p, int order, Complex out[3]) {
    out[0] = p.pair[0], out[1] = p.pair[1];
    if (order != 3) return 2;
    out[2] = p.real;
    return 3;
}

// How far section i's poles are from every other section's, and its real
// pole from its pair (which it could swap with where all three are real).
double gap_of(const CircuitPoles& known, const Circuit& c, int i) {
    Complex own[3], other[3];
    const int count = points_of(known.sections[i], c.orders[i], own);
    double gap = INFINITY;
    for (int j = 0; j < known.count; ++j) {
        const int others = points_of(known.sections[j], c.orders[j], other);
        for (int a = 0; a < count; ++a)
            for (int b = 0; b < others; ++b)
                if (j != i || (a == 2) != (b == 2)) gap = std::min(gap, magnitude(own[a] - other[b]));
    }
    return gap;
}

// How far the pair moved, each pole to the nearer of the two (a pair of
// real poles may come out in the other order), and the real pole.
double moved(const SectionPoles& from, const SectionPoles& to, int order) {
    const auto far = [](Complex a, Complex b, Complex c, Complex d) {
        return std::max(magnitude(a - c), magnitude(b - d));
    };
    double most = std::min(far(from.pair[0], from.pair[1], to.pair[0], to.pair[1]),
                           far(from.pair[0], from.pair[1], to.pair[1], to.pair[0]));
    if (order == 3) most = std::max(most, std::abs(to.real - from.real));
    return most;
}

double size_of(const SectionPoles& p, int order) {
    double least = std::min(magnitude(p.pair[0]), magnitude(p.pair[1]));
    if (order == 3) least = std::min(least, std::abs(p.real));
    return least;
}

// The circuit a fraction t of the way from one to another of the same
// sections: every conductance and capacitance and the op-amp's figures on
// a straight line between the two, exactly the second's at t = 1.
void between(const Circuit& from, const Circuit& to, double t, Circuit& out) {
    const double s = 1 - t;
    for (int i = 0; i < to.nodes; ++i)
        for (int d = 0; d <= 2 * Circuit::band; ++d) {
            out.conductance[i][d] = s * from.conductance[i][d] + t * to.conductance[i][d];
            out.capacitance[i][d] = s * from.capacitance[i][d] + t * to.capacitance[i][d];
        }
    for (int i = 0; i < to.nodes + Circuit::band; ++i)
        for (int d = 0; d <= 2 * Circuit::band; ++d) out.pattern[i][d] = from.pattern[i][d] || to.pattern[i][d];
    out.input_conductance = s * from.input_conductance + t * to.input_conductance;
    out.input_capacitance = s * from.input_capacitance + t * to.input_capacitance;
    out.ideal = from.ideal && to.ideal;
    out.inverse_gain = s * from.inverse_gain + t * to.inverse_gain;
    out.inverse_gbw_s = s * from.inverse_gbw_s + t * to.inverse_gbw_s;
    out.output_ohm = s * from.output_ohm + t * to.output_ohm;
    out.input_f = s * from.input_f + t * to.input_f;
}

bool same_sections(const Circuit& a, const Circuit& b) {
    if (a.count != b.count || a.nodes != b.nodes || a.lowpass != b.lowpass) return false;
    for (int i = 0; i < a.count; ++i)
        if (a.orders[i] != b.orders[i]) return false;
    return true;
}

// Section i's poles followed from the known ones, near's, to the design's,
// along the circuits between the two: the whole way at once where the
// parts or the op-amp differ little, else in steps halved until each moves
// the poles by less than a tenth of their size and a quarter of the way to
// any other section's (so that none jumps to another root). Where steps of
// a 256th of the way do not, the design's poles are followed from the
// ideal op-amp instead.
bool followed_between(const Circuit& near, const Circuit& c, const CircuitPoles& known, int i, Circuit& scratch_circuit,
                      Tracked& out, nodal::Equations<Dual>& scratch) {
    const int order = c.orders[i];
    const double gap = gap_of(known, c, i);
    SectionPoles at = known.sections[i];
    double t = 0, step = 1;
    while (t < 1) {
        step = std::min(step, 1 - t);
        const double to = step >= 1 - t ? 1 : t + step;
        if (to < 1) between(near, c, to, scratch_circuit);
        Tracked next = tracked_of(at);
        bool taken = corrected(to < 1 ? scratch_circuit : c, order, 1, next, scratch);
        if (taken) {
            const SectionPoles reached = poles_of(next);
            const double move = moved(at, reached, order);
            taken = move <= 0.1 * size_of(at, order) && move <= 0.25 * gap;
            if (taken) at = reached, out = next;
        }
        if (taken) {
            t = to;
            step *= 2;
        } else if ((step /= 2) < 1.0 / 256) {
            return false;
        }
    }
    return true;
}

}  // namespace

CircuitPoles circuit_poles(const Design& design, const Design& near, const CircuitPoles& known,
                           const Figures* references) {
    const Circuit c = circuit_of(design), from = circuit_of(near);
    if (known.count != design.count || !known.followed || c.ideal || !same_sections(c, from))
        return circuit_poles(design, references);
    CircuitPoles out;
    out.count = design.count;
    nodal::Equations<Dual> scratch;
    Circuit step_circuit = c;
    for (int i = 0; i < design.count; ++i) {
        Tracked poles;
        if (!followed_between(from, c, known, i, step_circuit, poles, scratch)) {
            const Section& s = design.sections[i];
            poles = tracked_of(ideal_poles(s, references != nullptr ? &references[i] : nullptr));
            if (!followed(c, s.order, poles, scratch)) out.followed = false;
        }
        out.sections[i] = poles_of(poles);
    }
    return out;
}

namespace {

// Section i's poles in the whole circuit c, followed from the ideal
// op-amp's; false where they could not be followed to the end.
bool section_poles(const Design& design, const Circuit& c, int i, const Figures* references, SectionPoles& out,
                   nodal::Equations<Dual>& scratch) {
    const Section& s = design.sections[i];
    out = ideal_poles(s, references != nullptr ? &references[i] : nullptr);
    if (c.ideal) return true;
    Tracked poles = tracked_of(out);
    const bool whole_way = followed(c, s.order, poles, scratch);
    out = poles_of(poles);
    return whole_way;
}

}  // namespace

CircuitPoles circuit_poles(const Design& design, const Figures* references) {
    CircuitPoles out;
    out.count = design.count;
    const Circuit c = circuit_of(design);
    nodal::Equations<Dual> scratch;
    for (int i = 0; i < design.count; ++i)
        if (!section_poles(design, c, i, references, out.sections[i], scratch)) out.followed = false;
    return out;
}

Figures circuit_section_figures(const Design& design, int i, const Figures* references) {
    const Section& s = design.sections[i];
    if (design.opamp.ideal()) return figures_of(s, 0, references != nullptr ? &references[i] : nullptr);
    nodal::Equations<Dual> scratch;
    SectionPoles poles;
    section_poles(design, circuit_of(design), i, references, poles, scratch);
    return figures_of(poles, s.order);
}

Figures figures_of(const SectionPoles& poles, int order) {
    Figures f = pair_figures(poles.pair[0], poles.pair[1], 1 / two_pi);
    if (order == 3) f.pole_hz = std::abs(poles.real) / two_pi;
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
