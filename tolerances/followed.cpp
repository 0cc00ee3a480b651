#include "tolerances/followed.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace quelvane {

namespace {

constexpr double two_pi = 2 * std::numbers::pi;

struct RealEvaluated {
    double value, slope;
};

// d(x) and d'(x) at a real x, by Horner's rule.
RealEvaluated real_value_and_slope(const Polynomial& d, double x) {
    RealEvaluated e{d.c[d.degree], 0};
    for (int j = d.degree - 1; j >= 0; --j) {
        e.slope = e.slope * x + e.value;
        e.value = e.value * x + d.c[j];
    }
    return e;
}

// A real root of d, the one Newton's method reaches from x, to x; false
// when it does not settle.
bool newton_root(const Polynomial& d, double& x) {
    bool settled = false;
    for (int i = 0; i < 60; ++i) {
        const auto [value, slope] = real_value_and_slope(d, x);
        if (slope == 0.0 || !std::isfinite(value)) return false;
        const double change = value / slope;
        x -= change;
        // Once the steps are small, one more takes the root to the last bits.
        if (settled) return true;
        settled = std::abs(change) <= 1e-10 * std::abs(x);
    }
    return false;
}

// The same for a complex root.
bool newton_root(const Polynomial& d, Complex& x) {
    bool settled = false;
    for (int i = 0; i < 60; ++i) {
        const Evaluated e = evaluated_at(d, x);
        if (e.slope == 0.0 || !std::isfinite(std::norm(e.value))) return false;
        const Complex change = e.value / e.slope;
        x -= change;
        if (settled) return true;
        settled = magnitude(change) <= 1e-10 * magnitude(x);
    }
    return false;
}

// A far real root of d, the op-amp's, by Newton's method from x: it moves
// a little with the parts, and two or three steps take it to the last
// bits.
bool far_root(const Polynomial& d, double& x) {
    for (int i = 0; i < 30; ++i) {
        const auto [value, slope] = real_value_and_slope(d, x);
        if (slope == 0.0 || !std::isfinite(value)) return false;
        const double change = value / slope;
        x -= change;
        if (std::abs(change) <= 1e-8 * std::abs(x)) return true;
    }
    return false;
}

// d / (x - r), from the constant term up: stable for a root larger than
// the others, as the op-amp's are.
Polynomial without_root(const Polynomial& d, double r) {
    Polynomial q;
    q.degree = d.degree - 1;
    double before = 0;
    for (int i = 0; i < q.degree; ++i) before = q.c[i] = (before - d.c[i]) / r;
    q.c[q.degree] = d.c[d.degree];
    return q;
}

// d / (x^2 - sum x + product), likewise.
Polynomial without_pair(const Polynomial& d, double sum, double product) {
    Polynomial q;
    q.degree = d.degree - 2;
    double before = 0, second = 0;
    for (int i = 0; i < q.degree; ++i) {
        const double c = (d.c[i] + sum * before - second) / product;
        second = before, before = q.c[i] = c;
    }
    q.c[q.degree] = d.c[d.degree];
    return q;
}

// The largest magnitude of a quadratic's roots.
double reach(double sum, double product) {
    const double half = sum / 2, discriminant = half * half - product;
    return discriminant < 0 ? std::sqrt(product) : std::abs(half) + std::sqrt(discriminant);
}

double reach_of(const NearPoles& p, int order) {
    const double pair = reach(p.sum, p.product);
    return order == 3 ? std::max(pair, std::abs(p.real)) : pair;
}

// Each target takes the nearest root not yet taken.
void match(const Complex* targets, int count, const Complex* roots, int found, int taken[], bool used[]) {
    for (int t = 0; t < count; ++t) {
        int best = -1;
        for (int r = 0; r < found; ++r)
            if (!used[r] && (best < 0 || std::norm(roots[r] - targets[t]) < std::norm(roots[best] - targets[t]))) best = r;
        taken[t] = best;
        if (best >= 0) used[best] = true;
    }
}

NearPoles near_of(Complex first, Complex second, double real) {
    return {(first + second).real(), (first * second).real(), real};
}

// The op-amp's poles divided out of the section's own denominator, each
// followed from its start; none where one moved far or came near the
// section's own.
std::optional<Polynomial> without_fars(const Start& start, const Polynomial& d) {
    Polynomial rest = d;
    if (start.fars == 2 && start.far[0].imag() != 0) {
        Complex far = start.far[0];
        if (!newton_root(d, far) || magnitude(far - start.far[0]) > 0.5 * magnitude(start.far[0])) return std::nullopt;
        return without_pair(d, 2 * far.real(), std::norm(far));
    }
    for (int i = 0; i < start.fars; ++i) {
        // The op-amp's own pole alone beside the section's: from the sum
        // of all the roots, less the section's where they were.
        const double near_sum = start.own.sum + (d.degree == 4 ? start.own.real : 0);
        const double from = start.fars == 1 ? -d.c[d.degree - 1] / d.c[d.degree] - near_sum : start.far[i].real();
        double far = from;
        if (!far_root(rest, far) || std::abs(far - start.far[i].real()) > 0.5 * std::abs(start.far[i].real()))
            return std::nullopt;
        rest = without_root(rest, far);
    }
    return rest;
}

double smallest_far(const Start& start) {
    double least = INFINITY;
    for (int i = 0; i < start.fars; ++i) least = std::min(least, magnitude(start.far[i]));
    return least;
}

// The chain's determinant two ways: expanded, cheap, for Newton's steps
// toward a root; the chain's own products for the last step, which takes
// the root to where the chain has it, as near as the expanded polynomial's
// rounding (its high Q pairs' roots are a few digits worse) would not.
struct Determinant {
    const Chain& chain;
    const Expanded& expanded;

    Evaluated at(Complex x) const { return evaluated_at(expanded, x); }
    Evaluated exactly_at(Complex x) const { return chain_determinant(chain, x); }
};

// A Newton step toward a zero of f, or of f / (x - known): none where it
// is not finite.
std::optional<Complex> newton_step(const Evaluated& e, Complex x, const Complex* known) {
    if (e.value == 0.0) return Complex{};
    Complex l = plain_product(e.slope, reciprocal(e.value));
    if (known != nullptr) l -= reciprocal(x - *known);
    const Complex change = reciprocal(l);
    if (!std::isfinite(change.real()) || !std::isfinite(change.imag())) return std::nullopt;
    return change;
}

// Newton's method on the chain's determinant from x; whether it settled
// within 30 steps to a step of a ten-millionth of x's real part, after
// which the root is good to about 1e-14 of it (the steps shrink as their
// squares), and a high Q pair's Q too: a build's poles are predicted about
// that near, and a step or two takes them there. The last step is the
// chain's own.
bool settled_root(const Determinant& d, Complex& x, const Complex* known = nullptr) {
    for (int i = 0; i < 30; ++i) {
        const std::optional<Complex> change = newton_step(d.at(x), x, known);
        if (!change) return false;
        x -= *change;
        if (magnitude(*change) <= 1e-7 * std::abs(x.real())) {
            const std::optional<Complex> last = newton_step(d.exactly_at(x), x, known);
            if (!last) return false;
            x -= *last;
            return true;
        }
    }
    return false;
}

// The remainder a x + b of the determinant over x^2 - sum x + product:
// zero when the pair are two of its zeros, and smooth where they meet
// and part, unlike either of them. From the determinant at each of the
// pair, or at their middle with its derivative where they (nearly) meet.
struct Remainder {
    double a, b;
};

template <class At>
Remainder remainder_of(const At& at, double sum, double product) {
    const double half = sum / 2, discriminant = half * half - product;
    if (std::abs(discriminant) < 1e-12 * product) {
        const Evaluated f = at(half);
        return {f.slope.real(), f.value.real() - half * f.slope.real()};
    }
    if (discriminant < 0) {
        // Conjugates: the determinant at the lower is the conjugate of that at the upper.
        const double im = std::sqrt(-discriminant);
        const Complex f = at(Complex(half, im)).value;
        const double a = f.imag() / im;
        return {a, f.real() - half * a};
    }
    const double root = std::sqrt(discriminant);
    const double f1 = at(half + root).value.real(), f2 = at(half - root).value.real();
    const double a = (f1 - f2) / (2 * root);
    return {a, (f1 + f2) / 2 - half * a};
}

// A Newton step on the remainder r at (sum, product), its Jacobian by
// differences on the expanded determinant; whether it was finite and
// small enough to end on.
bool quadratic_step(const Determinant& d, const Remainder& r, double& sum, double& product, bool& settled) {
    const auto at = [&](Complex x) { return d.at(x); };
    const double ds = 1e-7 * std::abs(sum), dp = 1e-7 * std::abs(product);
    const Remainder here = remainder_of(at, sum, product);
    const Remainder by_sum = remainder_of(at, sum + ds, product);
    const Remainder by_product = remainder_of(at, sum, product + dp);
    const double aa = (by_sum.a - here.a) / ds, ap = (by_product.a - here.a) / dp;
    const double ba = (by_sum.b - here.b) / ds, bp = (by_product.b - here.b) / dp;
    const double determinant = aa * bp - ap * ba;
    const double step_sum = -(bp * r.a - ap * r.b) / determinant;
    const double step_product = -(aa * r.b - ba * r.a) / determinant;
    if (!std::isfinite(step_sum) || !std::isfinite(step_product)) return false;
    sum += step_sum, product += step_product;
    settled = std::abs(step_sum) <= 1e-12 * std::abs(sum) && std::abs(step_product) <= 1e-12 * std::abs(product);
    return true;
}

// Newton's method on the remainder, then a step on the chain's own.
bool corrected_quadratic(const Determinant& d, double& sum, double& product) {
    const auto at = [&](Complex x) { return d.at(x); };
    for (int i = 0; i < 20; ++i) {
        bool settled = false;
        if (!quadratic_step(d, remainder_of(at, sum, product), sum, product, settled)) return false;
        if (settled) {
            const auto exactly = [&](Complex x) { return d.exactly_at(x); };
            return quadratic_step(d, remainder_of(exactly, sum, product), sum, product, settled);
        }
    }
    return false;
}

// The pair from its predicted sum and product: the upper pole alone, or
// each of two real ones (the second with the first divided out), where
// they are apart; together, as their quadratic, where they (nearly) meet.
bool corrected_pair(const Determinant& d, double& sum, double& product) {
    const double half = sum / 2, discriminant = half * half - product;
    const double apart = 2 * std::sqrt(std::abs(discriminant)), size = reach(sum, product);
    if (apart < 0.1 * size) return corrected_quadratic(d, sum, product);
    if (discriminant < 0) {
        Complex upper(half, apart / 2);
        const Complex predicted = upper;
        if (!settled_root(d, upper) || magnitude(upper - predicted) > 0.1 * size || upper.imag() == 0) return false;
        sum = 2 * upper.real(), product = std::norm(upper);
        return true;
    }
    Complex first = half - apart / 2, second = half + apart / 2;
    const Complex predicted[2] = {first, second};
    if (!settled_root(d, first) || !settled_root(d, second, &first)) return false;
    if (magnitude(first - predicted[0]) > 0.1 * size || magnitude(second - predicted[1]) > 0.1 * size) return false;
    sum = (first + second).real(), product = (first * second).real();
    return true;
}

}  // namespace

Start start_of(const Section& section, const OpAmp& opamp, const SectionPoles& circuit) {
    const double scale = two_pi * section.scale_hz;
    const bool three = section.order == 3;
    Complex targets[3] = {circuit.pair[0] / scale, circuit.pair[1] / scale, circuit.real / scale};
    Start s;
    s.circuit = near_of(targets[0], targets[1], targets[2].real());
    Complex roots[Polynomial::most];
    const int found = roots_of(transfer_function(section, opamp).denominator, roots);
    int taken[3] = {-1, -1, -1};
    bool used[Polynomial::most] = {};
    const int count = three ? 3 : 2;
    match(targets, count, roots, found, taken, used);
    if (std::find(taken, taken + count, -1) != taken + count) return s;
    s.own = near_of(roots[taken[0]], roots[taken[1]], three ? roots[taken[2]].real() : 0);
    for (int r = 0; r < found && s.fars < 2; ++r)
        if (!used[r]) s.far[s.fars++] = roots[r];
    if (s.fars == 2 && s.far[0].imag() < 0) std::swap(s.far[0], s.far[1]);
    return s;
}

std::optional<Followed> three_pole_followed(const Polynomial& d, double scale_hz, double start, const Figures& exact) {
    double r = start;
    if (!newton_root(d, r)) return std::nullopt;
    const double product = -d.c[0] / (d.c[3] * r), sum = -d.c[2] / d.c[3] - r;
    const double discriminant = sum * sum - 4 * product;
    if (discriminant < 0) {
        Figures f = pair_figures(product, sum, scale_hz);
        f.pole_hz = std::abs(r) * scale_hz;
        return Followed{f, {sum, product, r}};
    }
    const double q = 0.5 * (sum + std::copysign(std::sqrt(discriminant), sum));
    if (q == 0.0) return std::nullopt;
    double roots[3] = {r, q, product / q};
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && std::abs(roots[j]) < std::abs(roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
    // The nearest on a logarithmic scale, as figures_of measures it.
    const auto distance = [&](double root) {
        const double hz = std::abs(root) * scale_hz;
        return std::max(hz / exact.pole_hz, exact.pole_hz / hz);
    };
    int real = 0;
    for (int i = 1; i < 3; ++i)
        if (distance(roots[i]) < distance(roots[real])) real = i;
    const double p0 = roots[real == 0 ? 1 : 0], p1 = roots[real == 2 ? 1 : 2];
    Figures f = pair_figures(p0 * p1, p0 + p1, scale_hz);
    f.pole_hz = std::abs(roots[real]) * scale_hz;
    return Followed{f, {p0 + p1, p0 * p1, roots[real]}};
}

std::optional<Followed> own_followed(const Start& start, const Polynomial& d, int order, double scale_hz,
                                     const Figures& reference) {
    if (start.fars == 0 || d.degree != order + start.fars) return std::nullopt;
    const std::optional<Polynomial> near = without_fars(start, d);
    if (!near) return std::nullopt;
    const Polynomial& q = *near;
    std::optional<Followed> f;
    if (order == 2 && q.c[1] != 0.0 && q.c[2] != 0.0) {
        const double product = q.c[0] / q.c[2], sum = -q.c[1] / q.c[2];
        f = Followed{pair_figures(product, sum, scale_hz), {sum, product, 0}};
    } else if (order == 3 && q.c[3] != 0.0) {
        f = three_pole_followed(q, scale_hz, start.own.real, reference);
    }
    // The op-amp's poles are the farthest.
    if (f && 2 * reach_of(f->poles, order) > smallest_far(start)) return std::nullopt;
    return f;
}

std::optional<Followed> loaded_followed(const Start& start, const NearPoles& own, const Chain& chain, int order,
                                        double scale_hz) {
    return loaded_followed(start, own, chain, determinant_of(chain), order, scale_hz);
}

std::optional<Followed> loaded_followed(const Start& start, const NearPoles& own, const Chain& chain,
                                        const Expanded& expanded, int order, double scale_hz) {
    const Determinant d{chain, expanded};
    NearPoles p{start.circuit.sum + (own.sum - start.own.sum), start.circuit.product + (own.product - start.own.product),
                start.circuit.real + (own.real - start.own.real)};
    if (order == 3) {
        Complex real = p.real;
        if (!settled_root(d, real) || std::abs(real.real() - p.real) > 0.1 * std::abs(p.real)) return std::nullopt;
        p.real = real.real();
    }
    if (!corrected_pair(d, p.sum, p.product)) return std::nullopt;
    Figures f = pair_figures(p.product, p.sum, scale_hz);
    if (order == 3) f.pole_hz = std::abs(p.real) * scale_hz;
    return Followed{f, p};
}

}  // namespace quelvane
