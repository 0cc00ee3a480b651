#include "tolerances/measure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "analysis/circuit_poles.h"
#include "numeric/logarithm.h"
#include "tolerances/chain.h"
#include "tolerances/clones.h"
#include "tolerances/factored.h"
#include "tolerances/positive_roots.h"

namespace quelvane {

namespace {

// 10^(1/200), correctly rounded: the step of both of deviation_of's sweeps,
// here without the library's pow, whose last bit may differ by platform.
constexpr double step = 0x1.02f6df015a0f1p+0;
constexpr double infinity = std::numeric_limits<double>::infinity();

// A real polynomial p ready for |p(jx)|^2 = e(u)^2 + u o(u)^2, u = x^2,
// where p(jx) = e(u) + j x o(u): e from the even coefficients, o from the
// odd ones, signs alternating.
struct NormForm {
    double even[4] = {}, odd[3] = {};
    int degree = 0;
};

// The coefficients above the degree are not read.
NormForm norm_form(const Polynomial& p) {
    const double* c = p.c;
    return {{c[0], -c[2], c[4], -c[6]}, {c[1], -c[3], c[5]}, p.degree};
}

template <int degree>
QUELVANE_INLINE_IN_CLONES double norm_at(const NormForm& f, double u) {
    constexpr int evens = degree / 2 + 1, odds = (degree + 1) / 2;
    double e = f.even[evens - 1];
    for (int m = evens - 2; m >= 0; --m) e = e * u + f.even[m];
    if constexpr (odds == 0) {
        return e * e;
    } else {
        double o = f.odd[odds - 1];
        for (int m = odds - 2; m >= 0; --m) o = o * u + f.odd[m];
        return e * e + u * (o * o);
    }
}

// The degree a template argument, so that each loop below is straight
// arithmetic over the points, which the compiler vectorizes.
template <int degree>
QUELVANE_INLINE_IN_CLONES void multiply_norms_of(NormForm f, const double* u, double* product, int count) {
    for (int k = 0; k < count; ++k) product[k] *= norm_at<degree>(f, u[k]);
}

double norm(const NormForm& f, double u) {
    switch (f.degree) {
        case 0: return norm_at<0>(f, u);
        case 1: return norm_at<1>(f, u);
        case 2: return norm_at<2>(f, u);
        case 3: return norm_at<3>(f, u);
        case 4: return norm_at<4>(f, u);
        case 5: return norm_at<5>(f, u);
        default: return norm_at<6>(f, u);
    }
}

// product[k] *= |p(j x_k)|^2 at every point.
QUELVANE_INLINE_IN_CLONES void multiply_norms(const NormForm& f, const double* u, double* product, int count) {
    switch (f.degree) {
        case 0: return multiply_norms_of<0>(f, u, product, count);
        case 1: return multiply_norms_of<1>(f, u, product, count);
        case 2: return multiply_norms_of<2>(f, u, product, count);
        case 3: return multiply_norms_of<3>(f, u, product, count);
        case 4: return multiply_norms_of<4>(f, u, product, count);
        case 5: return multiply_norms_of<5>(f, u, product, count);
        default: return multiply_norms_of<6>(f, u, product, count);
    }
}

// The product of a cascade's numerators, when each is c x^k alone, as in
// every Sallen-Key section: |N|^2 = constant u^power.
struct Monomial {
    bool all = true;  // whether each numerator is such
    double constant = 1;
    int power = 0;
};

Monomial monomial_of(const Cascade& c) {
    Monomial m;
    for (int s = 0; s < c.count; ++s) {
        const Polynomial& n = c.sections[s].numerator;
        for (int i = 0; i < n.degree; ++i) m.all = m.all && n.c[i] == 0.0;
        m.constant *= n.c[n.degree] * n.c[n.degree];
        m.power += n.degree;
    }
    return m;
}

// A cascade ready to be evaluated at any u.
struct Prepared {
    NormForm numerators[most_sections], denominators[most_sections];
    int count = 0;
    int order = 0;  // the denominators' degrees together
    Monomial numerator;
};

Prepared prepared(const Cascade& c) {
    Prepared p;
    p.count = c.count;
    for (int s = 0; s < c.count; ++s) {
        p.numerators[s] = norm_form(c.sections[s].numerator);
        p.denominators[s] = norm_form(c.sections[s].denominator);
        p.order += c.sections[s].denominator.degree;
    }
    p.numerator = monomial_of(c);
    return p;
}

// |H(jx)|^2 at u = x^2.
double power_at_u(const Prepared& p, double u) {
    const Monomial& m = p.numerator;
    double n = 1, d = 1;
    if (m.all) {
        n = m.constant;
        for (int i = 0; i < m.power; ++i) n *= u;
    }
    for (int s = 0; s < p.count; ++s) {
        if (!m.all) n *= norm(p.numerators[s], u);
        d *= norm(p.denominators[s], u);
    }
    return n / d;
}

// The least and the greatest of values.
QUELVANE_INLINE_IN_CLONES std::pair<double, double> extremes(const double* values, int count) {
    double low = values[0], high = values[0];
    for (int k = 1; k < count; ++k) {
        low = values[k] < low ? values[k] : low;
        high = values[k] > high ? values[k] : high;
    }
    return {low, high};
}

// The largest difference in dB between build and exact design over the
// pass band, from the extremes of the ratio of their magnitudes: two
// logarithms instead of two at every point. Not below 0 dB, where
// deviation_of starts.
QUELVANE_VECTOR_CLONES double pass_band_db_of(const Yardstick& y, const double* numerators, const double* denominators) {
    constexpr int points = pass_band_points;
    double ratios[points];
    for (int k = 0; k < points; ++k)
        ratios[k] = numerators[k] * y.exact_denominators[k] / (y.exact_numerators[k] * denominators[k]);
    const auto [low, high] = extremes(ratios, points);
    return std::max({0.0, decibels(high), -decibels(low)});
}

QUELVANE_VECTOR_CLONES double pass_band_db(const Yardstick& y, const Prepared& build) {
    constexpr int points = pass_band_points;
    const double* u = y.pass_band_u.data();
    double denominators[points], ratios[points];
    std::fill_n(denominators, points, 1.0);
    for (int s = 0; s < build.count; ++s) multiply_norms(build.denominators[s], u, denominators, points);
    double low = 0, high = 0;
    const Monomial& m = build.numerator;
    if (m.all && y.exact_monomial && m.power == y.exact_power) {
        // The powers of u are the same in both and cancel; the magnitudes'
        // ratio is the numerators' constants' times the inverse of the
        // denominators', whose extremes come from products alone, by the
        // exact design's reciprocals.
        for (int k = 0; k < points; ++k) ratios[k] = denominators[k] * y.exact_reciprocals[k];
        const auto [least, greatest] = extremes(ratios, points);
        const double constants = m.constant / y.exact_constant;
        low = constants / greatest;
        high = constants / least;
    } else {
        double numerators[points];
        std::fill_n(numerators, points, 1.0);
        for (int s = 0; s < build.count; ++s) multiply_norms(build.numerators[s], u, numerators, points);
        return pass_band_db_of(y, numerators, denominators);
    }
    return std::max({0.0, decibels(high), -decibels(low)});
}

// Beyond which t each section's |D|^2 rises with t = u, or, reversed, its
// |D|^2 / u^degree with t = 1/u: the largest root of the derivative of that
// polynomial in t. +infinity where it is not worked out; -infinity where
// it rises everywhere.
double rises_beyond(const NormForm& d, bool reversed) {
    if (d.degree < 2 || d.degree > 3) return infinity;
    const double e0 = d.even[0], e1 = d.even[1], o0 = d.odd[0], o1 = d.degree == 3 ? d.odd[1] : 0;
    double c[4] = {e0 * e0, 2 * e0 * e1 + o0 * o0, e1 * e1 + 2 * o0 * o1, o1 * o1};
    const int degree = d.degree;
    if (reversed) std::reverse(c, c + degree + 1);
    if (!(c[degree] > 0)) return infinity;
    if (degree == 2) return -c[1] / (2 * c[2]);
    const double discriminant = c[2] * c[2] - 3 * c[3] * c[1];
    if (discriminant < 0) return -infinity;
    return (-c[2] + std::sqrt(discriminant)) / (3 * c[3]);
}

// rises_beyond for any section: its |N|^2 / |D|^2 = u^k / P(u) falls
// toward the stop band beyond the t where P / u^k turns, the largest
// positive root of t G'(t) - m G(t) for G = P (m = k), or for a high-pass
// section G(t) = t^n P(1/t) (m = n - k).
double turns_beyond(const NormForm& d, int numerator_degree, bool reversed) {
    const int n = d.degree;
    if (n > 6) return infinity;
    const int evens = n / 2 + 1, odds = (n + 1) / 2;
    double p[7] = {};
    for (int i = 0; i < evens; ++i)
        for (int j = 0; j < evens; ++j) p[i + j] += d.even[i] * d.even[j];
    for (int i = 0; i < odds; ++i)
        for (int j = 0; j < odds; ++j) p[i + j + 1] += d.odd[i] * d.odd[j];
    if (reversed) std::reverse(p, p + n + 1);
    const int m = reversed ? n - numerator_degree : numerator_degree;
    if (!(p[n] > 0) || m >= n) return infinity;
    // With m 0, t G' has the root 0, of no interest: G' alone.
    double g[7];
    const int first = m == 0 ? 1 : 0;
    for (int i = first; i <= n; ++i) g[i - first] = (i - m) * p[i];
    double roots[7];
    const int found = positive_roots(g, n - first, roots);
    return found > 0 ? roots[found - 1] : -infinity;
}

// Beyond which t (u for a low-pass design, 1/u for a high-pass one) the
// build's magnitude is known to rise monotonically toward the pass band
// (every section's rising); infinity where nothing is known, unless each
// numerator is c x^k alone.
double monotone_beyond(const Prepared& b, bool lowpass) {
    if (!b.numerator.all) return infinity;
    // Where each section's magnitude is 1 / P(u), or without an op-amp
    // u^n / P(u), the section's own P rises.
    const bool plain = b.numerator.power == (lowpass ? 0 : b.order);
    double beyond = -infinity;
    for (int s = 0; s < b.count; ++s) {
        const NormForm& d = b.denominators[s];
        const double t = plain && d.degree <= 3 ? rises_beyond(d, !lowpass)
                                                : turns_beyond(d, b.numerators[s].degree, !lowpass);
        if (!(t < infinity)) return infinity;
        beyond = std::max(beyond, t);
    }
    return beyond;
}

// How many of the sweep's first points lie beyond monotone_beyond: there
// the points that reach the level all come after those that do not, and a
// search finds the first that does as a scan from the start would.
int monotone_points(const Edge& e, double beyond, bool lowpass, double scale_hz) {
    if (!(beyond < infinity)) return 0;
    if (beyond == -infinity) return edge_steps;
    // A margin far above the rounding of the root.
    const double bound = beyond + 1e-9 * std::abs(beyond);
    // t falls along the sweep, for both kinds.
    const auto t_at = [&](int i) {
        const double x = e.hz[static_cast<std::size_t>(i)] / scale_hz;
        return lowpass ? x * x : 1 / (x * x);
    };
    int inside = 0, outside = edge_steps;
    while (inside < outside) {
        const int middle = (inside + outside) / 2;
        if (t_at(middle) > bound)
            inside = middle + 1;
        else
            outside = middle;
    }
    return inside;
}

// The first point of deviation_of's sweep that reaches the level, as its
// scan from the start finds it (edge_steps when none of its points does),
// with how far the point and the one before it are above the level.
struct Reached {
    int first = 0;
    double at_first = 0, at_before = 0;
};

// The first of the points 0 to count - 1 that reaches, where the points
// that do come after those that do not: from a guess, in steps that double
// away from it until a point on either side is found, then by halving, so
// that a guess a few points off costs a few looks. count when none does.
template <class At>
Reached galloped(const At& at, int count, int guess) {
    Reached r{count, 0, 0};
    int fails = -1;
    const auto look = [&](int i) {
        const double at_i = at(i);
        if (at_i >= 0)
            r.first = i, r.at_first = at_i;
        else
            fails = i, r.at_before = at_i;
        return at_i >= 0;
    };
    if (look(guess))
        for (int step = 1; fails < 0 && r.first > 0; step *= 2) look(std::max(r.first - step, 0));
    else
        for (int step = 1; r.first == count && fails < count - 1; step *= 2) look(std::min(fails + step, count - 1));
    while (fails >= 0 && r.first < count && r.first - fails > 1) look((fails + r.first) / 2);
    return r;
}

template <class Excess>
Reached first_reaching(const Edge& e, double beyond, bool lowpass, double scale_hz, const Excess& excess) {
    const auto at = [&](int i) { return excess(e.hz[static_cast<std::size_t>(i)]); };
    const int monotone = monotone_points(e, beyond, lowpass, scale_hz);
    double at_before = 0;
    if (monotone > 0) {
        const Reached r = galloped(at, monotone, std::clamp(e.exact_step, 0, monotone - 1));
        if (r.first < monotone) return r;
        at_before = r.at_before;
    }
    for (int i = monotone; i < edge_steps; ++i) {
        const double at_i = at(i);
        if (at_i >= 0) return {i, at_i, at_before};
        at_before = at_i;
    }
    return {edge_steps, 0, at_before};
}

// Where excess, the magnitude less the level, changes sign between inner
// (where it is not negative) and outer: regula falsi with the Illinois
// rule, each step at least half the tolerance inside the interval, until
// the interval is four ulps wide. deviation_of halves the interval fifty
// times instead; both end at the crossing but for the last bits, this in a
// handful of evaluations.
template <class Excess>
double crossing(const Excess& excess, double inner, double outer, double at_inner, double at_outer) {
    const double tolerance = 4 * std::numeric_limits<double>::epsilon() * inner;
    int last = 0;  // which end moved last: 1 inner, -1 outer
    for (int i = 0; i < 100 && std::abs(outer - inner) > tolerance; ++i) {
        const double low = std::min(inner, outer) + tolerance / 2, high = std::max(inner, outer) - tolerance / 2;
        const double next = std::clamp(inner - at_inner * (outer - inner) / (at_outer - at_inner), low, high);
        const double at_next = excess(next);
        if (at_next >= 0) {
            inner = next, at_inner = at_next;
            if (last == 1) at_outer /= 2;
            last = 1;
        } else {
            outer = next, at_outer = at_next;
            if (last == -1) at_inner /= 2;
            last = -1;
        }
    }
    return std::sqrt(inner * outer);
}

// deviation_of's edge: the first point of the sweep that reaches the
// level, then the crossing between it and the point before.
// None where the build never reaches the level along the sweep.
template <class Excess>
std::optional<double> edge_from(const Edge& e, const Reached& r, const Excess& excess) {
    // Only the sweep's last point is left: there, or nowhere.
    if (r.first == edge_steps) {
        const double at_last = excess(e.hz[edge_steps]);
        if (at_last < 0) return std::nullopt;
        return crossing(excess, e.hz[edge_steps], e.hz[edge_steps - 1], at_last, r.at_before);
    }
    const double inner = e.hz[static_cast<std::size_t>(r.first)];
    if (r.first == 0) return inner;
    const double outer = e.hz[static_cast<std::size_t>(r.first - 1)];
    return crossing(excess, inner, outer, r.at_first, r.at_before);
}

std::optional<double> edge_hz(const Edge& e, const Prepared& b, double beyond, bool lowpass, double scale_hz) {
    const auto excess = [&](double hz) {
        const double x = hz / scale_hz;
        return power_at_u(b, x * x) - e.level;
    };
    return edge_from(e, first_reaching(e, beyond, lowpass, scale_hz, excess), excess);
}

// The shift of an edge from the exact design's.
std::optional<double> shift_of(const Edge& e, std::optional<double> hz) {
    if (!hz) return std::nullopt;
    return *hz / e.from_hz - 1;
}

// A loaded build's magnitude, factored or from the chain.
struct Loaded {
    const Chain& chain;
    const std::optional<Factored>& factored;

    void norms(const double* x, const double* u, int count, double* numerators, double* denominators) const {
        if (factored)
            factored_norms(*factored, x, u, count, numerators, denominators);
        else
            chain_norms(chain, x, u, count, numerators, denominators);
    }
    double power(double x) const { return factored ? factored_power(*factored, x) : chain_power(chain, x); }
};

// sum |c_m| u^m over the coefficients.
double bound_at(const double* c, int count, double u) {
    double sum = 0;
    for (int m = count - 1; m >= 0; --m) sum = sum * u + std::abs(c[m]);
    return sum;
}

// A bound of a low-pass build's factored |H|^2 over the near poles' part,
// 1 / prod |near(jx)|^2, from the sweep's start down: the divisors' norms
// at most, the far poles' at least, what their coefficients allow. None
// where the far poles' is not bounded away from 0.
std::optional<double> rest_bound(const Factored& f, double u) {
    double numerators = 1;
    for (int s = 0; s < f.count; ++s) {
        const EvenOdd& d = f.numerators[s];
        const double e = bound_at(d.even, d.degree / 2 + 1, u), o = bound_at(d.odd, (d.degree + 1) / 2, u);
        numerators *= e * e + u * (o * o);
    }
    // e(u) = f0 - f2 u + ...: at least f0 less every other term.
    const double least = f.far_even[0] - u * bound_at(f.far_even + 1, f.far_degree / 2, u);
    if (!(least > 0)) return std::nullopt;
    // A part in 10^12 for the rounding of either.
    return numerators / (least * least) * (1 + 1e-12);
}

// The first point of a low-pass sweep that reaches the level, from where
// the near poles' part times rest_bound first reaches it: every point
// before fails, and the near part rises monotonically as far as
// monotone_points tells, so that a search finds that point.
int first_possible(const Edge& e, const Factored& f, bool lowpass, double scale_hz) {
    if (!lowpass) return 0;
    const std::optional<double> rest = rest_bound(f, e.u[0]);
    if (!rest) return 0;
    NormForm near[most_sections];
    double beyond = -infinity;
    for (int s = 0; s < f.count; ++s) {
        const EvenOdd& n = f.near[s];
        near[s] = {{n.even[0], n.even[1], n.even[2], n.even[3]}, {n.odd[0], n.odd[1], n.odd[2]}, n.degree};
        beyond = std::max(beyond, rises_beyond(near[s], false));
    }
    const int monotone = monotone_points(e, beyond, lowpass, scale_hz);
    if (monotone == 0) return 0;
    const auto at = [&](int i) {
        double norms = 1;
        for (int s = 0; s < f.count; ++s) norms *= norm(near[s], e.u[static_cast<std::size_t>(i)]);
        return *rest / norms - e.level;
    };
    return galloped(at, monotone, std::clamp(e.exact_step, 0, monotone - 1)).first;
}

// Where the sections load each other nothing is known of where the
// magnitude rises: the sweep's points from the start, a chunk at a time,
// or from where a low-pass build's first could be.
std::optional<double> loaded_edge_hz(const Edge& e, const Loaded& loaded, bool lowpass, double scale_hz) {
    constexpr int chunk = 16;
    Reached r{edge_steps, 0, 0};
    const int from = loaded.factored ? std::max(first_possible(e, *loaded.factored, lowpass, scale_hz) - 1, 0) : 0;
    for (int first = from; first < edge_steps && r.first == edge_steps; first += chunk) {
        const int count = std::min(chunk, edge_steps - first);
        double numerators[chunk], denominators[chunk];
        const std::size_t at = static_cast<std::size_t>(first);
        loaded.norms(e.x.data() + at, e.u.data() + at, count, numerators, denominators);
        for (int k = 0; k < count; ++k) {
            const double excess = numerators[k] / denominators[k] - e.level;
            if (excess >= 0) {
                r.first = first + k, r.at_first = excess;
                break;
            }
            r.at_before = excess;
        }
    }
    const auto excess = [&](double hz) { return loaded.power(hz / scale_hz) - e.level; };
    return edge_from(e, r, excess);
}

Figures section_figures(const Yardstick& y, const Cascade& build, int s) {
    const Polynomial& d = build.sections[s].denominator;
    const int order = build.orders[s];
    const double scale_hz = build.scale_hz;
    if (order == 2 && d.degree == 2 && d.c[1] != 0.0 && d.c[2] != 0.0)
        return pair_figures(d.c[0] / d.c[2], -d.c[1] / d.c[2], scale_hz);
    if (order == 3 && d.degree == 3 && d.c[3] != 0.0)
        if (const auto f = three_pole_followed(d, scale_hz, y.real_poles[s], y.figures[s])) return f->figures;
    return figures_from_roots(d, order, scale_hz, &y.figures[s]);
}

bool same_polynomial(const Polynomial& a, const Polynomial& b) {
    return a.degree == b.degree && std::equal(a.c, a.c + a.degree + 1, b.c);
}

bool same_sections(const Cascade& a, const Cascade& b) {
    if (a.count != b.count || a.lowpass != b.lowpass || a.scale_hz != b.scale_hz) return false;
    for (int s = 0; s < a.count; ++s)
        if (a.orders[s] != b.orders[s] || !same_polynomial(a.sections[s].numerator, b.sections[s].numerator) ||
            !same_polynomial(a.sections[s].denominator, b.sections[s].denominator))
            return false;
    return true;
}

}  // namespace

namespace {

// deviation_of's pass band and the exact design's magnitudes there.
void prepare_pass_band(Yardstick& y, const Prepared& exact, double cutoff_hz) {
    const bool low = y.exact.lowpass;
    double hz = low ? cutoff_hz / 1000 : cutoff_hz * 1000;
    for (std::size_t k = 0; k < pass_band_points; ++k) {
        const double x = hz / y.exact.scale_hz;
        y.pass_band_x[k] = x;
        y.pass_band_u[k] = x * x;
        hz = low ? hz * step : hz / step;
    }
    y.exact_numerators.fill(1);
    y.exact_denominators.fill(1);
    for (int s = 0; s < exact.count; ++s) {
        multiply_norms(exact.numerators[s], y.pass_band_u.data(), y.exact_numerators.data(), pass_band_points);
        multiply_norms(exact.denominators[s], y.pass_band_u.data(), y.exact_denominators.data(), pass_band_points);
    }
    for (int k = 0; k < pass_band_points; ++k) y.exact_reciprocals[k] = 1 / y.exact_denominators[k];
    y.exact_monomial = exact.numerator.all;
    y.exact_constant = exact.numerator.constant;
    y.exact_power = exact.numerator.power;
}

// deviation_of's sweep toward an edge from from_hz, and where the exact
// design reaches the level.
Edge edge_of(const Cascade& cascade, const Prepared& exact, double from_hz, double level) {
    const bool low = cascade.lowpass;
    const double scale_hz = cascade.scale_hz;
    Edge e;
    e.from_hz = from_hz;
    e.level = level;
    e.hz[0] = low ? from_hz * 10 : from_hz / 10;
    for (int i = 0; i < edge_steps; ++i) e.hz[i + 1] = low ? e.hz[i] / step : e.hz[i] * step;
    for (std::size_t i = 0; i <= edge_steps; ++i) {
        e.x[i] = e.hz[i] / scale_hz;
        e.u[i] = e.x[i] * e.x[i];
    }
    for (e.exact_step = 0; e.exact_step < edge_steps; ++e.exact_step) {
        const double x = e.hz[static_cast<std::size_t>(e.exact_step)] / scale_hz;
        if (power_at_u(exact, x * x) >= level) break;
    }
    return e;
}

// deviation_measured where the sections load each other.
Deviation loaded_deviation(const Yardstick& y, const Loaded& loaded, double scale_hz) {
    Deviation d;
    const bool low = y.exact.lowpass;
    d.cutoff_shift = shift_of(y.cutoff, loaded_edge_hz(y.cutoff, loaded, low, scale_hz));
    d.f3db_shift = shift_of(y.f3db, loaded_edge_hz(y.f3db, loaded, low, scale_hz));
    double numerators[pass_band_points], denominators[pass_band_points];
    loaded.norms(y.pass_band_x.data(), y.pass_band_u.data(), pass_band_points, numerators, denominators);
    d.pass_band_db = pass_band_db_of(y, numerators, denominators);
    return d;
}

}  // namespace

Yardstick yardstick_of(const Cascade& exact, double cutoff_hz) {
    Yardstick y;
    y.exact = exact;
    const Prepared p = prepared(exact);
    prepare_pass_band(y, p, cutoff_hz);
    const double x = cutoff_hz / exact.scale_hz;
    y.cutoff = edge_of(exact, p, cutoff_hz, power_at_u(p, x * x));
    // The exact design's -3 dB point, as deviation_of finds it.
    y.f3db = edge_of(exact, p, edge_at(exact, half_power, cutoff_hz).value_or(cutoff_hz), half_power);
    for (int s = 0; s < exact.count; ++s)
        y.figures[s] = figures_from_roots(exact.sections[s].denominator, exact.orders[s], exact.scale_hz, nullptr,
                                          &y.real_poles[s]);
    return y;
}

Deviation deviation_measured(const Yardstick& yardstick, const Cascade& build) {
    // The exact design's own cutoff is where it crosses its own level, to
    // the last bit; a search would end an ulp or so off.
    if (same_sections(build, yardstick.exact)) return {};
    const Prepared b = prepared(build);
    const double beyond = monotone_beyond(b, build.lowpass);
    const auto shift = [&](const Edge& e) { return shift_of(e, edge_hz(e, b, beyond, build.lowpass, build.scale_hz)); };
    Deviation d;
    d.cutoff_shift = shift(yardstick.cutoff);
    d.f3db_shift = shift(yardstick.f3db);
    d.pass_band_db = pass_band_db(yardstick, b);
    return d;
}


Measured measured(const Yardstick& yardstick, const Cascade& build) {
    Measured m;
    m.deviation = deviation_measured(yardstick, build);
    for (int s = 0; s < build.count; ++s) m.sections[s] = section_figures(yardstick, build, s);
    return m;
}

Yardstick yardstick_of(const Cascade& exact, double cutoff_hz, const Design& built) {
    Yardstick y = yardstick_of(exact, cutoff_hz);
    if (built.opamp.ideal()) return y;
    y.opamp = built.opamp;
    const auto [low, high] = std::minmax({y.pass_band_x.front(), y.pass_band_x.back(), y.cutoff.x.front(),
                                          y.cutoff.x.back(), y.f3db.x.front(), y.f3db.x.back()});
    y.low_x = low, y.high_x = high;
    const CircuitPoles poles = circuit_poles(built, y.figures);
    for (int s = 0; s < built.count; ++s) y.starts[s] = start_of(built.sections[s], built.opamp, poles.sections[s]);
    return y;
}

Measured measured(const Yardstick& yardstick, const Build& build) {
    if (build.design.opamp.ideal()) return measured(yardstick, build.cascade);
    const Cascade& c = build.cascade;
    Measured m;
    std::optional<Chain> chain;
    if (build.loaded) chain = chain_of(build);
    NearPoles poles[most_sections];
    bool all = true;
    for (int s = 0; s < c.count && all; ++s) {
        const Start& start = yardstick.starts[s];
        std::optional<Followed> f = own_followed(start, c.sections[s].denominator, c.orders[s], c.scale_hz, yardstick.figures[s]);
        if (f && chain) f = loaded_followed(start, f->poles, *chain, c.orders[s], c.scale_hz);
        if (f) m.sections[s] = f->figures, poles[s] = f->poles;
        all = f.has_value();
    }
    if (!all) circuit_figures(build.design, m.sections, yardstick.figures);
    if (!chain) {
        m.deviation = deviation_measured(yardstick, c);
        return m;
    }
    // The sections' poles found, the rest of the chain's divides out.
    std::optional<Factored> factored;
    if (all) factored = factored_of(*chain, poles, c.orders, yardstick.low_x, yardstick.high_x);
    m.deviation = loaded_deviation(yardstick, Loaded{*chain, factored}, c.scale_hz);
    return m;
}

void magnitudes_db(const Cascade& cascade, std::span<const double> hz, std::span<double> db) {
    const Prepared p = prepared(cascade);
    constexpr std::size_t chunk = 64;
    const std::size_t size = std::min(hz.size(), db.size());
    for (std::size_t first = 0; first < size; first += chunk) {
        const int count = static_cast<int>(std::min(chunk, size - first));
        double u[chunk], numerators[chunk], denominators[chunk];
        for (int j = 0; j < count; ++j) {
            const double x = hz[first + static_cast<std::size_t>(j)] / cascade.scale_hz;
            u[j] = x * x;
            numerators[j] = denominators[j] = 1;
        }
        for (int s = 0; s < p.count; ++s) {
            multiply_norms(p.numerators[s], u, numerators, count);
            multiply_norms(p.denominators[s], u, denominators, count);
        }
        for (int j = 0; j < count; ++j)
            db[first + static_cast<std::size_t>(j)] = decibels(numerators[j] / denominators[j]);
    }
}

double magnitude_db_at(const Cascade& cascade, double hz) {
    double db = 0;
    magnitudes_db(cascade, std::span<const double>(&hz, 1), std::span<double>(&db, 1));
    return db;
}

void magnitudes_db(const Build& build, std::span<const double> hz, std::span<double> db) {
    if (!build.loaded) return magnitudes_db(build.cascade, hz, db);
    const Chain chain = chain_of(build);
    constexpr std::size_t chunk = 64;
    const std::size_t size = std::min(hz.size(), db.size());
    for (std::size_t first = 0; first < size; first += chunk) {
        const int count = static_cast<int>(std::min(chunk, size - first));
        double x[chunk], u[chunk], numerators[chunk], denominators[chunk];
        for (int j = 0; j < count; ++j) {
            x[j] = hz[first + static_cast<std::size_t>(j)] / build.cascade.scale_hz;
            u[j] = x[j] * x[j];
        }
        chain_norms(chain, x, u, count, numerators, denominators);
        for (int j = 0; j < count; ++j) db[first + static_cast<std::size_t>(j)] = decibels(numerators[j] / denominators[j]);
    }
}

double magnitude_db_at(const Build& build, double hz) {
    double db = 0;
    magnitudes_db(build, std::span<const double>(&hz, 1), std::span<double>(&db, 1));
    return db;
}

double group_delay_at(const Build& build, double hz) {
    const double scale_hz = build.cascade.scale_hz;
    if (!build.loaded) return response_at(build.cascade, hz, false).group_delay_s;
    return chain_delay(chain_of(build), hz / scale_hz, scale_hz);
}

}  // namespace quelvane
