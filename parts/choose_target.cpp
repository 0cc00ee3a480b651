/*
 * Turns an exact filter section into a Target and scores candidate part values against it as power
 * ratios over the pass band. The steps share that Target and build on each other: target_of fills
 * the denominator, figures and sensitivities, place_points fixes the order of the points and
 * stores x, x2 and power, measure_with uses x2 for its reference, and mark_loading uses the op-amp
 * terms measure_with leaves. Once these are set, worst_of and measured give a candidate's
 * deviation, while proxy_of estimates it from coefficient changes alone.
 */
#include "parts/choose_target.h"

#include <algorithm>
#include <cmath>


namespace quelvane::choosing {

namespace {

constexpr double two_pi = 6.283185307179586;

// |D(jx)|^2 at x^2.
double denominator_norm(const Denominator& d, double x2) {
    // The constant term is taken as one and d[0] is never read. A second-order section needs d[3]
    // to be zero here. With d[1] = d[2] = 1 at x2 = 1, real is 0 and imaginary is 1, which gives
    // 1.
    const double real = 1 - d.d[2] * x2, imaginary = d.d[1] - d.d[3] * x2;  // the latter over x
    return real * real + x2 * imaginary * imaginary;
}

// A high-pass section's gain far above the cutoff is one, so its numerator
// is d[order] x^order: the built section's gain beside the exact one's.
double gain_of(Kind kind, int order, const Denominator& d, const Denominator& exact) {
    if (kind == Kind::lowpass) return 1;
    // A d[order] 1% above the exact one gives 1.01 squared, 1.0201.
    const double g = d.d[order] / exact.d[order];
    return g * g;
}

double ratio(double a, double b) { return a / b - 1; }

// The figures' changes for a relative change h of each coefficient, what a
// relative change h of each figure does to the pass band, and how much that
// is at each point.
void first_order(Target& t, const double hz[points], double scale_hz, double sensitivity[points]) {
    constexpr double h = 1e-6;
    // Without a real pole the third row and weight keep their zeros, so proxy_with can run over
    // three figures for either order.
    const int figures = t.order == 3 ? 3 : 2;
    for (int i = 0; i < t.order; ++i) {
        Denominator d = t.denominator;
        d.d[i + 1] *= 1 + h;
        Shape moved;
        double changes[3] = {};
        if (shape_of(d, t.order, t.shape.pole, moved)) figure_changes(moved, t.shape, changes);
        for (int f = 0; f < figures; ++f) t.figure_change[f][i] = changes[f] / h;
    }
    std::fill(sensitivity, sensitivity + points, 0.0);
    // Rebuilt from the shape rather than copied from t.denominator, so that both sides of the
    // comparison below take the same path: a rounding difference between two paths would be
    // divided by h and grow a millionfold.
    const Denominator base = denominator_of(t.shape, t.order);
    for (int f = 0; f < figures; ++f) {
        Shape moved = t.shape;
        (f == 0 ? moved.f0 : f == 1 ? moved.q : moved.pole) *= 1 + h;
        const Denominator d = denominator_of(moved, t.order);
        const double gain = gain_of(t.kind, t.order, d, base);
        for (int k = 0; k < points; ++k) {
            const double x = hz[k] / scale_hz;
            // The moved section's |H|^2 over the base's, less one, per unit of relative change:
            // close to the slope of ln |H|^2. The sign is dropped, so the figures' effects add up
            // in sensitivity and cannot cancel.
            const double change = std::abs(gain * denominator_norm(base, x * x) / denominator_norm(d, x * x) - 1) / h;
            t.weight[f] = std::max(t.weight[f], change);
            sensitivity[k] += change;
        }
    }
}

}  // namespace

bool target_of(const Section& s, const double hz[points], Target& t, double sensitivity[points]) {
    t.kind = s.kind;
    t.order = s.order;
    t.w = two_pi * s.scale_hz;
    t.values = values_of(s);
    // Written as a negated test so that a NaN fails it too. On this return sensitivity has not
    // been written.
    for (int i = 0; i < s.order; ++i)
        for (double v : {t.values.series[i], t.values.computed[i]})
            if (!(v > 0 && std::isfinite(v))) return false;
    t.denominator = denominator_of(t.kind, t.order, t.values, t.w);
    for (int i = 1; i <= t.order; ++i) t.inverse[i] = 1 / t.denominator.d[i];
    // In the unit of x, as the shape's figures are; it tells shape_of which pole is meant.
    const double near_pole = s.order == 3 ? figures_of(s).pole_hz / s.scale_hz : 0;
    if (!shape_of(t.denominator, t.order, near_pole, t.shape)) return false;
    first_order(t, hz, s.scale_hz, sensitivity);
    return true;
}

void place_points(std::vector<Target>& targets, const std::vector<double>& sensitivity, const double hz[points],
                  double placed[points]) {
    // Each section's sensitivity against its own largest.
    double score[points] = {};
    for (std::size_t s = 0; s < targets.size(); ++s) {
        const double* mine = sensitivity.data() + s * points;
        const double most = *std::max_element(mine, mine + points);
        // A section whose magnitude nothing moves scores 0 instead of dividing by zero.
        for (int k = 0; k < points; ++k) score[k] = std::max(score[k], most > 0 ? mine[k] / most : 0);
    }
    int order[points];
    for (int k = 0; k < points; ++k) order[k] = k;
    // Equal scores fall back to the index, since std::sort does not keep the order of equals and
    // the result must be repeatable.
    std::sort(order, order + points, [&](int a, int b) { return score[a] != score[b] ? score[a] > score[b] : a < b; });
    for (int k = 0; k < points; ++k) placed[k] = hz[order[k]];
    for (Target& t : targets)
        for (int k = 0; k < points; ++k) {
            const double x = hz[order[k]] / (t.w / two_pi);
            t.x[k] = x;
            t.x2[k] = x * x;
            // Kept so that worst_of works out only the candidate's denominator at each point.
            t.power[k] = denominator_norm(t.denominator, t.x2[k]);
        }
}

double worst_of(const Target& t, const Denominator& d, double ratios[points], double limit) {
    const double gain = gain_of(t.kind, t.order, d, t.denominator);
    double high = 1, low = 1;
    // Sixteen points at a time, worked out together, then looked at.
    for (int block = 0; block < points; block += 16) {
        const int end = std::min(block + 16, points);
        for (int k = block; k < end; ++k) ratios[k] = gain * t.power[k] / denominator_norm(d, t.x2[k]);
        for (int k = block; k < end; ++k) high = std::max(high, ratios[k]), low = std::min(low, ratios[k]);
        // low * limit < 1 says 1 / low > limit without dividing: with a limit of 1.02, a low of
        // 0.98 gives 0.9996 and stops. The ratios of later blocks are then left unwritten.
        if (high > limit || low * limit < 1) return unbounded;
    }
    return std::max(high, 1 / low);
}

void measure_with(Target& t, const OpAmp& opamp, const Section& exact, bool compensating) {
    t.opamp = opamp;
    t.terms = terms_of(opamp);
    const Denominator d = denominator_of(exact.kind, exact.order, values_of(exact), t.w);
    for (int k = 0; k < points; ++k) {
        // A high-pass section's numerator is d[order] x^order.
        double numerator = 1;
        if (t.kind == Kind::highpass) {
            numerator = d.d[t.order] * d.d[t.order];
            // One factor of x2 for each order makes |x^order|^2: x^6 for a third-order section.
            for (int i = 0; i < t.order; ++i) numerator *= t.x2[k];
        }
        t.exact_power[k] = t.reference[k] = numerator / denominator_norm(d, t.x2[k]);
    }
    // The compensated parts realize the exact shape only as the cascade
    // loads them: alone, what they realize and how they respond is what a
    // candidate is to.
    t.compensating = compensating && shape_with_opamp(t.kind, t.order, t.values, t.w, t.terms, t.shape, t.exact_shape);
    // Otherwise the reference stays the exact section's. exact_power keeps the exact section's
    // |H|^2 in both cases, as loading_of divides by it.
    if (!t.compensating) return;
    const TransferFunction h = opamp_transfer(t.kind, t.order, t.values, t.w, t.terms);
    for (int k = 0; k < points; ++k) t.reference[k] = power_of(h.numerator, t.x2[k]) / power_of(h.denominator, t.x2[k]);
}

void mark_loading(std::vector<Target>& targets) {
    // A candidate's loading may be some times its target's.
    constexpr double negligible = 1e-5;
    std::vector<int> all(points);
    for (int k = 0; k < points; ++k) all[static_cast<std::size_t>(k)] = k;
    std::vector<Complex> outputs(points), inputs(points), unused(points);
    for (std::size_t j = 0; j + 1 < targets.size(); ++j) {
        Target &a = targets[j], &b = targets[j + 1];
        // With an ideal op-amp the point lists stay empty, and worst_with then skips the
        // junctions.
        if (a.opamp.ideal()) return;
        ports_at(a.kind, a.order, a.values, a.w, a.terms, a.x, a.x2, all, outputs.data(), {}, unused.data());
        ports_at(b.kind, b.order, b.values, b.w, b.terms, b.x, b.x2, {}, unused.data(), all, inputs.data());
        for (std::size_t k = 0; k < points; ++k)
            if (std::abs(loaded(outputs[k], inputs[k]) - 1) > negligible) a.after_points.push_back(static_cast<int>(k));
        // Both sides of a junction must list the same points in the same order, because others_of
        // pairs the output and input ports by position in the list.
        b.before_points = a.after_points;
    }
}

double measured(const Target& t, const Values& v, double ratios[points], double limit) {
    if (t.opamp.ideal()) return worst_of(t, denominator_of(t.kind, t.order, v, t.w), ratios, limit);
    const TransferFunction h = opamp_transfer(t.kind, t.order, v, t.w, t.terms);
    const OnAxis numerator(h.numerator), denominator(h.denominator);
    double high = 1, low = 1;
    for (int block = 0; block < points; block += 16) {
        const int end = std::min(block + 16, points);
        for (int k = block; k < end; ++k)
            ratios[k] = numerator.squared_at(t.x2[k]) / (denominator.squared_at(t.x2[k]) * t.reference[k]);
        for (int k = block; k < end; ++k) high = std::max(high, ratios[k]), low = std::min(low, ratios[k]);
        if (high > limit || low * limit < 1) return unbounded;
    }
    return std::max(high, 1 / low);
}

double proxy_with(const Target& t, const Denominator& d, const double inverse[4]) {
    double proxy = 0;
    for (int f = 0; f < 3; ++f) {
        double change = 0;
        // Signed changes are summed within a figure, so coefficient errors can cancel there, but
        // not between figures. A coefficient 1% high with a figure_change of 0.5 and a weight of 2
        // adds 0.01.
        for (int i = 0; i < t.order; ++i) change += t.figure_change[f][i] * (d.d[i + 1] * inverse[i + 1] - 1);
        proxy += t.weight[f] * std::abs(change);
    }
    return proxy;
}

double proxy_of(const Target& t, const Denominator& d) { return proxy_with(t, d, t.inverse); }

double proxy_of(const Target& t, const Denominator& d, const Denominator& wanted) {
    double inverse[4] = {};
    for (int i = 1; i <= t.order; ++i) inverse[i] = 1 / wanted.d[i];
    return proxy_with(t, d, inverse);
}

void figure_changes(const Shape& moved, const Shape& from, double changes[3]) {
    changes[0] = ratio(moved.f0, from.f0);
    changes[1] = ratio(moved.q, from.q);
    // A pole of 0 means there is none, and dividing by it must be avoided.
    changes[2] = from.pole > 0 ? ratio(moved.pole, from.pole) : 0;
}

}  // namespace quelvane::choosing
