#include "design/measure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "design/logarithm.h"

namespace quelvane {

namespace {

// 10^(1/200), correctly rounded: the step of both of deviation_of's sweeps,
// here without the library's pow, whose last bit may differ by platform.
constexpr double step = 0x1.02f6df015a0f1p+0;
constexpr int bisections = 50;
constexpr double infinity = std::numeric_limits<double>::infinity();

// A real polynomial p ready for |p(jx)|^2 = e(u)^2 + u o(u)^2, u = x^2,
// where p(jx) = e(u) + j x o(u): e from the even coefficients, o from the
// odd ones, signs alternating.
struct NormForm {
    double even[4] = {}, odd[3] = {};
    int degree = 0;
};

NormForm norm_form(const Polynomial& p) {
    NormForm f;
    f.degree = p.degree;
    for (int i = 0; i <= p.degree; ++i) (i % 2 == 0 ? f.even[i / 2] : f.odd[i / 2]) = i / 2 % 2 == 0 ? p.c[i] : -p.c[i];
    return f;
}

template <int degree>
double norm_at(const NormForm& f, double u) {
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
void multiply_norms_of(NormForm f, const double* u, double* product, int count) {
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
void multiply_norms(const NormForm& f, const double* u, double* product, int count) {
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

// A cascade ready to be evaluated at any u. Its numerators are c x^k alone
// in every Sallen-Key section; then |N|^2 over the cascade is constant u^power.
struct Prepared {
    NormForm numerators[most_sections], denominators[most_sections];
    int count = 0;
    int order = 0;  // the denominators' degrees together
    bool monomial = true;
    double constant = 1;
    int power = 0;
};

Prepared prepared(const Cascade& c) {
    Prepared p;
    p.count = c.count;
    for (int s = 0; s < c.count; ++s) {
        const Polynomial& n = c.sections[s].numerator;
        p.numerators[s] = norm_form(n);
        p.denominators[s] = norm_form(c.sections[s].denominator);
        p.order += c.sections[s].denominator.degree;
        for (int i = 0; i < n.degree; ++i) p.monomial = p.monomial && n.c[i] == 0.0;
        p.constant *= n.c[n.degree] * n.c[n.degree];
        p.power += n.degree;
    }
    return p;
}

// |H(jx)|^2 at u = x^2.
double power_at(const Prepared& p, double u) {
    double n = 1, d = 1;
    if (p.monomial) {
        n = p.constant;
        for (int i = 0; i < p.power; ++i) n *= u;
    }
    for (int s = 0; s < p.count; ++s) {
        if (!p.monomial) n *= norm(p.numerators[s], u);
        d *= norm(p.denominators[s], u);
    }
    return n / d;
}

// The largest difference in dB between build and exact design over the
// pass band, from the two magnitudes' ratio at each point: the extremes of
// the ratio, then two logarithms, instead of two at every point. Starting
// from a ratio of 1 (0 dB) as deviation_of starts from 0.
double pass_band_db(const Yardstick& y, const Prepared& exact, const Prepared& build) {
    constexpr int points = pass_band_points;
    const double* u = y.pass_band_u.data();
    double denominators[points];
    std::fill_n(denominators, points, 1.0);
    for (int s = 0; s < build.count; ++s) multiply_norms(build.denominators[s], u, denominators, points);
    double low = 1, high = 1;
    const auto extend = [&](double ratio) {
        low = ratio < low ? ratio : low;
        high = ratio > high ? ratio : high;
    };
    if (build.monomial && exact.monomial && build.power == exact.power) {
        // The powers of u are the same in both and cancel.
        const double b = build.constant, e = exact.constant;
        for (int k = 0; k < points; ++k) extend(b * y.exact_denominators[k] / (e * denominators[k]));
    } else {
        double numerators[points];
        std::fill_n(numerators, points, 1.0);
        for (int s = 0; s < build.count; ++s) multiply_norms(build.numerators[s], u, numerators, points);
        for (int k = 0; k < points; ++k)
            extend(numerators[k] * y.exact_denominators[k] / (y.exact_numerators[k] * denominators[k]));
    }
    return std::max(decibels(high), -decibels(low));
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

// How many of the sweep's first points lie where the build's magnitude is
// known to rise monotonically toward the pass band (every section's |D|^2
// rising): there, whether a point passes is fail, ..., fail, pass, ...,
// pass, and halving finds the first that passes as a scan from the start
// would. None unless each numerator is the plain low- or high-pass one.
int monotone_points(const Yardstick& y, const Prepared& b, bool lowpass, double scale_hz) {
    if (!b.monomial || b.power != (lowpass ? 0 : b.order)) return 0;
    double beyond = -infinity;
    for (int s = 0; s < b.count; ++s) {
        const double t = rises_beyond(b.denominators[s], !lowpass);
        if (!(t < infinity)) return 0;
        beyond = std::max(beyond, t);
    }
    if (beyond == -infinity) return edge_steps;
    // A margin far above the rounding of the root.
    const double bound = beyond + 1e-9 * std::abs(beyond);
    // t falls along the sweep, for both kinds.
    const auto t_at = [&](int i) {
        const double x = y.edge_hz[static_cast<std::size_t>(i)] / scale_hz;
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

// deviation_of's edge: the first point of the sweep that reaches the
// level, and fifty halvings between it and the point before. The halvings
// stop early once they stand still, which changes nothing.
double edge_hz(const Yardstick& y, const Prepared& b, bool lowpass, double scale_hz) {
    const auto passes = [&](double hz) {
        const double x = hz / scale_hz;
        return power_at(b, x * x) >= y.level;
    };
    const auto passes_at = [&](int i) { return passes(y.edge_hz[static_cast<std::size_t>(i)]); };
    int first = edge_steps;
    const int monotone = monotone_points(y, b, lowpass, scale_hz);
    if (monotone > 0 && passes_at(monotone - 1)) {
        first = monotone - 1;
        if (passes_at(0)) {
            first = 0;
        } else {
            int fails = 0;
            while (first - fails > 1) {
                const int middle = (fails + first) / 2;
                (passes_at(middle) ? first : fails) = middle;
            }
        }
    } else {
        for (int i = monotone; i < edge_steps; ++i) {
            if (!passes_at(i)) continue;
            first = i;
            break;
        }
    }
    double inner = y.edge_hz[static_cast<std::size_t>(first)];
    double outer = y.edge_hz[static_cast<std::size_t>(first > 0 ? first - 1 : 0)];
    for (int i = 0; i < bisections; ++i) {
        const double middle = std::sqrt(inner * outer);
        double& side = passes(middle) ? inner : outer;
        if (side == middle) break;
        side = middle;
    }
    return std::sqrt(inner * outer);
}

double ratio_distance(double a, double b) { return std::abs(std::log(a / b)); }

// The real pole of three, as figures_of picks it: the real one beside a
// complex pair; when all are real, the one nearest to the reference's.
int real_pole_among(const Complex roots[3], double scale_hz, const Figures* reference) {
    for (int i = 0; i < 3; ++i)
        if (roots[i].imag() == 0.0 && (roots[(i + 1) % 3].imag() != 0.0 || roots[(i + 2) % 3].imag() != 0.0)) return i;
    int real = 0;
    if (reference != nullptr)
        for (int i = 1; i < 3; ++i)
            if (ratio_distance(magnitude(roots[i]) * scale_hz, reference->pole_hz) <
                ratio_distance(magnitude(roots[real]) * scale_hz, reference->pole_hz))
                real = i;
    return real;
}

// figures_of's own way, from all the roots: for the exact design, and for
// any build the short ways below do not fit. The real pole, in x, to
// real_pole.
Figures figures_from_roots(const Polynomial& d, int order, double scale_hz, const Figures* reference,
                           double* real_pole = nullptr) {
    Complex roots[Polynomial::most];
    const int count = roots_of(d, roots);
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && std::norm(roots[j]) < std::norm(roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
    const int kept = std::min(count, order);
    const int real = kept == 3 ? real_pole_among(roots, scale_hz, reference) : -1;
    Complex pair[2];
    int paired = 0;
    for (int i = 0; i < kept && paired < 2; ++i)
        if (i != real) pair[paired++] = roots[i];
    Figures f;
    if (real >= 0) {
        f.pole_hz = magnitude(roots[real]) * scale_hz;
        if (real_pole != nullptr) *real_pole = roots[real].real();
    }
    if (paired == 2) {
        const double w0 = std::sqrt(magnitude(pair[0] * pair[1]));
        f.f0_hz = w0 * scale_hz;
        f.q = w0 / -(pair[0] + pair[1]).real();
    }
    return f;
}

// A pole pair's figures from the product and the sum of its poles.
Figures pair_figures(double product, double sum, double scale_hz) {
    const double w0 = std::sqrt(std::abs(product));
    Figures f;
    f.f0_hz = w0 * scale_hz;
    f.q = w0 / -sum;
    return f;
}

// The real root of the cubic d nearest to x, by Newton's method, to x;
// false when it does not settle.
bool newton_root(const Polynomial& d, double& x) {
    bool settled = false;
    for (int i = 0; i < 60; ++i) {
        double value = d.c[3], slope = 0;
        for (int j = 2; j >= 0; --j) {
            slope = slope * x + value;
            value = value * x + d.c[j];
        }
        if (slope == 0.0 || !std::isfinite(value)) return false;
        const double change = value / slope;
        x -= change;
        // Once the steps are small, one more takes the root to the last bits.
        if (settled) return true;
        settled = std::abs(change) <= 1e-10 * std::abs(x);
    }
    return false;
}

// The three-pole section: its real pole by Newton's method from the exact
// one, then the pair of the quadratic that is left, from the cubic's
// coefficients (the poles' product and sum). When the pair is two real
// poles, the real pole is the one of three nearest to the exact design's.
bool three_pole_figures(const Polynomial& d, double scale_hz, double start, const Figures& exact, Figures& f) {
    double r = start;
    if (!newton_root(d, r)) return false;
    const double product = -d.c[0] / (d.c[3] * r), sum = -d.c[2] / d.c[3] - r;
    const double discriminant = sum * sum - 4 * product;
    if (discriminant < 0) {
        f = pair_figures(product, sum, scale_hz);
        f.pole_hz = std::abs(r) * scale_hz;
        return true;
    }
    const double q = 0.5 * (sum + std::copysign(std::sqrt(discriminant), sum));
    if (q == 0.0) return false;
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
    f = pair_figures(p0 * p1, p0 + p1, scale_hz);
    f.pole_hz = std::abs(roots[real]) * scale_hz;
    return true;
}

Figures section_figures(const Yardstick& y, const Cascade& build, int s) {
    const Polynomial& d = build.sections[s].denominator;
    const int order = build.orders[s];
    const double scale_hz = build.scale_hz;
    if (order == 2 && d.degree == 2 && d.c[1] != 0.0 && d.c[2] != 0.0)
        return pair_figures(d.c[0] / d.c[2], -d.c[1] / d.c[2], scale_hz);
    Figures f;
    if (order == 3 && d.degree == 3 && d.c[3] != 0.0 && three_pole_figures(d, scale_hz, y.real_poles[s], y.figures[s], f))
        return f;
    return figures_from_roots(d, order, scale_hz, &y.figures[s]);
}

}  // namespace

Yardstick yardstick_of(const Cascade& exact) {
    Yardstick y;
    y.exact = exact;
    y.cutoff_hz = exact.scale_hz;
    const double fc = y.cutoff_hz;
    const bool low = exact.lowpass;
    double hz = low ? fc / 1000 : fc * 1000;
    for (double& u : y.pass_band_u) {
        const double x = hz / exact.scale_hz;
        u = x * x;
        hz = low ? hz * step : hz / step;
    }
    const Prepared p = prepared(exact);
    y.exact_numerators.fill(1);
    y.exact_denominators.fill(1);
    for (int s = 0; s < p.count; ++s) {
        multiply_norms(p.numerators[s], y.pass_band_u.data(), y.exact_numerators.data(), pass_band_points);
        multiply_norms(p.denominators[s], y.pass_band_u.data(), y.exact_denominators.data(), pass_band_points);
    }
    const double x = fc / exact.scale_hz;
    y.level = power_at(p, x * x);
    y.edge_hz[0] = low ? fc * 10 : fc / 10;
    for (int i = 0; i < edge_steps; ++i) y.edge_hz[i + 1] = low ? y.edge_hz[i] / step : y.edge_hz[i] * step;
    for (int s = 0; s < exact.count; ++s)
        y.figures[s] = figures_from_roots(exact.sections[s].denominator, exact.orders[s], exact.scale_hz, nullptr,
                                          &y.real_poles[s]);
    return y;
}

Deviation deviation_measured(const Yardstick& yardstick, const Cascade& build) {
    const Prepared b = prepared(build);
    Deviation d;
    d.cutoff_shift = edge_hz(yardstick, b, build.lowpass, build.scale_hz) / yardstick.cutoff_hz - 1;
    d.pass_band_db = pass_band_db(yardstick, prepared(yardstick.exact), b);
    return d;
}

Figures section_measured(const Yardstick& yardstick, const Cascade& build, int section) {
    return section_figures(yardstick, build, section);
}

Measured measured(const Yardstick& yardstick, const Cascade& build) {
    Measured m;
    m.deviation = deviation_measured(yardstick, build);
    for (int s = 0; s < build.count; ++s) m.sections[s] = section_figures(yardstick, build, s);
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
        for (int j = 0; j < count; ++j) db[first + static_cast<std::size_t>(j)] = decibels(numerators[j] / denominators[j]);
    }
}

double magnitude_db_at(const Cascade& cascade, double hz) {
    double db = 0;
    magnitudes_db(cascade, std::span<const double>(&hz, 1), std::span<double>(&db, 1));
    return db;
}

}  // namespace quelvane
