/*
 * Evaluates a product of chain matrices without multiplying whole matrices: with the last output
 * open, the last matrix's first column is enough, and it is carried back section by section until
 * its upper entry is D, the denominator under the product of the divisors. chain_of prepares the
 * entries and their derivatives. From these chain_norms and chain_power give the power in even and
 * odd parts, and chain_delay carries the derivatives along. chain_determinant and determinant_of
 * take the same walk on the original polynomials, one at a complex point, the other in
 * coefficients.
 */
#include "tolerances/chain.h"

#include <algorithm>
#include <numbers>

#include "tolerances/clones.h"
#include "tolerances/even_odd.h"

namespace quelvane {

namespace {

// The buffers in Values and Vector have this many points, so a count handed to chained or
// chunk_norms must not exceed it; chain_norms cuts longer runs to fit.
constexpr int chunk = 64;

// For example 3 + 2x + 5x^2 gives 2 + 10x, of degree 1; a constant keeps degree 0.
Polynomial derivative(const Polynomial& p) {
    Polynomial d;
    d.degree = std::max(p.degree - 1, 0);
    for (int i = 1; i <= p.degree; ++i) d.c[i - 1] = i * p.c[i];
    return d;
}

// A complex number as its parts, for loops the compiler vectorizes.
struct Parts {
    double re, im;
};

QUELVANE_INLINE_IN_CLONES Parts times(Parts a, Parts b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
QUELVANE_INLINE_IN_CLONES Parts plus(Parts a, Parts b) { return {a.re + b.re, a.im + b.im}; }

template <int degree>
QUELVANE_INLINE_IN_CLONES Parts value_of(const EvenOdd& f, double x, double u) {
    // Horner's rule in u on each half. Degree 4 has three even coefficients and two odd ones,
    // degree 5 three of each.
    constexpr int evens = degree / 2 + 1, odds = (degree + 1) / 2;
    double e = f.even[evens - 1];
    for (int m = evens - 2; m >= 0; --m) e = e * u + f.even[m];
    // A constant has no odd part, and odd[odds - 1] would lie before the array.
    if constexpr (odds == 0) {
        return {e, 0.0};
    } else {
        double o = f.odd[odds - 1];
        for (int m = odds - 2; m >= 0; --m) o = o * u + f.odd[m];
        return {e, x * o};
    }
}

// Values at every point of a chunk, the degree a template argument.
template <int degree>
QUELVANE_INLINE_IN_CLONES void values_of(const EvenOdd& f, const double* x, const double* u, int count, double* re,
                                         double* im) {
    for (int k = 0; k < count; ++k) {
        const Parts v = value_of<degree>(f, x[k], u[k]);
        re[k] = v.re;
        im[k] = v.im;
    }
}

// The degree is chosen once, outside the loop over the points, so that each loop runs with a fixed
// number of Horner steps and no branch on the degree.
QUELVANE_INLINE_IN_CLONES void values(const EvenOdd& f, const double* x, const double* u, int count, double* re,
                                      double* im) {
    switch (f.degree) {
        case 0: return values_of<0>(f, x, u, count, re, im);
        case 1: return values_of<1>(f, x, u, count, re, im);
        case 2: return values_of<2>(f, x, u, count, re, im);
        case 3: return values_of<3>(f, x, u, count, re, im);
        case 4: return values_of<4>(f, x, u, count, re, im);
        case 5: return values_of<5>(f, x, u, count, re, im);
        default: return values_of<6>(f, x, u, count, re, im);
    }
}

// The values of one entry at a chunk's points.
struct Values {
    double re[chunk], im[chunk];
    Parts at(int k) const { return {re[k], im[k]}; }
};

// (v0, v1) for the chain from section `from` to the last, the last output
// open, at a chunk of points; only v0 for the first section.
struct Vector {
    double v0re[chunk], v0im[chunk], v1re[chunk], v1im[chunk];
};

// Needs at least one section, as the walk starts at count - 1. Each step multiplies the section's
// matrix by the column (v0, v1) of those after it.
QUELVANE_INLINE_IN_CLONES void chained(const Chain& chain, const double* x, const double* u, int count, Vector& v) {
    Values a, b, c, d;
    const int last = chain.count - 1;
    values(chain.sections[last].a, x, u, count, v.v0re, v.v0im);
    if (last > 0) values(chain.sections[last].c, x, u, count, v.v1re, v.v1im);
    for (int s = last - 1; s >= 0; --s) {
        const Chain::Section& m = chain.sections[s];
        values(m.a, x, u, count, a.re, a.im);
        values(m.b, x, u, count, b.re, b.im);
        const bool first = s == 0;
        if (!first) {
            values(m.c, x, u, count, c.re, c.im);
            values(m.d, x, u, count, d.re, d.im);
        }
        for (int k = 0; k < count; ++k) {
            // Both old values are read before either is overwritten, since the lower row needs the
            // old v0 as well.
            const Parts v0{v.v0re[k], v.v0im[k]}, v1{v.v1re[k], v.v1im[k]};
            const Parts next = plus(times(a.at(k), v0), times(b.at(k), v1));
            v.v0re[k] = next.re, v.v0im[k] = next.im;
            if (!first) {
                const Parts below = plus(times(c.at(k), v0), times(d.at(k), v1));
                v.v1re[k] = below.re, v.v1im[k] = below.im;
            }
        }
    }
}

QUELVANE_VECTOR_CLONES void chunk_norms(const Chain& chain, const double* x, const double* u, int count,
                                        double* numerators, double* denominators) {
    Vector v;
    chained(chain, x, u, count, v);
    // The divisors' norms are multiplied in one after another, so the product starts at 1.
    std::fill_n(numerators, count, 1.0);
    for (int s = 0; s < chain.count; ++s) multiply_norms(chain.sections[s].divisor, u, count, numerators);
    for (int k = 0; k < count; ++k) denominators[k] = v.v0re[k] * v.v0re[k] + v.v0im[k] * v.v0im[k];
}

Parts value(const EvenOdd& f, double x, double u) {
    switch (f.degree) {
        case 0: return value_of<0>(f, x, u);
        case 1: return value_of<1>(f, x, u);
        case 2: return value_of<2>(f, x, u);
        case 3: return value_of<3>(f, x, u);
        case 4: return value_of<4>(f, x, u);
        case 5: return value_of<5>(f, x, u);
        default: return value_of<6>(f, x, u);
    }
}

// A value and its derivative in x.
struct Dual {
    Parts value, slope;
};

// The slope is the derivative in the polynomial's own variable, taken at jx, not the derivative
// along the real x.
Dual dual(const EvenOdd& f, const EvenOdd& slope, double x, double u) { return {value(f, x, u), value(slope, x, u)}; }

// The product rule, so the slope stays exact through the walk without differences between nearby
// frequencies.
Dual times(const Dual& a, const Dual& b) {
    return {times(a.value, b.value), plus(times(a.slope, b.value), times(a.value, b.slope))};
}

Dual plus(const Dual& a, const Dual& b) { return {plus(a.value, b.value), plus(a.slope, b.slope)}; }

// Re(f' / f).
double log_slope(const Dual& f) {
    // f' / f is f' times the conjugate of f over |f|^2, and the real part needs no complex
    // division. For f = 1 + s at x = 1, f is 1 + j and f' is 1, which gives 1 / 2.
    const Parts v = f.value, s = f.slope;
    return (s.re * v.re + s.im * v.im) / (v.re * v.re + v.im * v.im);
}


Evaluated times(const Evaluated& a, const Evaluated& b) {
    return {plain_product(a.value, b.value), plain_product(a.slope, b.value) + plain_product(a.value, b.slope)};
}

Evaluated plus(const Evaluated& a, const Evaluated& b) { return {a.value + b.value, a.slope + b.slope}; }

Expanded expanded_of(const Polynomial& p) {
    Expanded e;
    e.degree = p.degree;
    std::copy(p.c, p.c + p.degree + 1, e.c);
    return e;
}

// a p + b q, with its coefficients beyond its degree left as they were (0).
void set_sum(const Polynomial& a, const Expanded& p, const Polynomial& b, const Expanded& q, Expanded& out) {
    // Terms above most_chain_degree are dropped, which keeps every index inside the array.
    out.degree = std::min(std::max(a.degree + p.degree, b.degree + q.degree), most_chain_degree);
    // The products are added up in place, and out may still hold an earlier step's coefficients.
    // It must be neither p nor q, which would be cleared before they are read.
    std::fill_n(out.c, out.degree + 1, 0.0);
    for (int i = 0; i <= a.degree; ++i)
        for (int j = 0; j <= p.degree && i + j <= most_chain_degree; ++j) out.c[i + j] += a.c[i] * p.c[j];
    for (int i = 0; i <= b.degree; ++i)
        for (int j = 0; j <= q.degree && i + j <= most_chain_degree; ++j) out.c[i + j] += b.c[i] * q.c[j];
}

}  // namespace

// The signs come from (jx)^2 = -u. For 1 + 2s + 3s^2 at x = 2, u is 4, e = 1 - 12 = -11 and o = 2,
// so the value is -11 + 4j.
EvenOdd even_odd_of(const Polynomial& p) {
    const double* c = p.c;
    return {{c[0], -c[2], c[4], -c[6]}, {c[1], -c[3], c[5]}, p.degree};
}

// The build must be a loaded one, since its chains are read without a check.
Chain chain_of(const Build& build) {
    Chain chain;
    chain.count = build.cascade.count;
    for (int s = 0; s < chain.count; ++s) {
        Chain::Section& out = chain.sections[s];
        const ChainMatrix& m = (*build.chains)[static_cast<std::size_t>(s)];
        out.matrix = m;
        // The slopes follow this order, and chain_delay picks its entries by the same numbers, 0
        // for a to 4 for the divisor: change all of them together.
        const Polynomial* entries[5] = {&m.a, &m.b, &m.c, &m.d, &m.divisor};
        EvenOdd* forms[5] = {&out.a, &out.b, &out.c, &out.d, &out.divisor};
        for (int i = 0; i < 5; ++i) {
            *forms[i] = even_odd_of(*entries[i]);
            out.slopes[i] = even_odd_of(derivative(*entries[i]));
        }
    }
    return chain;
}

void chain_norms(const Chain& chain, const double* x, const double* u, int count, double* numerators,
                 double* denominators) {
    // For example 150 points go as 64, 64 and 22.
    for (int first = 0; first < count; first += chunk) {
        const int n = std::min(chunk, count - first);
        chunk_norms(chain, x + first, u + first, n, numerators + first, denominators + first);
    }
}

double chain_power(const Chain& chain, double x) {
    const double u = x * x;
    double numerator = 1, denominator = 1;
    chain_norms(chain, &x, &u, 1, &numerator, &denominator);
    return numerator / denominator;
}

double chain_delay(const Chain& chain, double x, double scale_hz) {
    const double u = x * x;
    const int last = chain.count - 1;
    const auto entry = [&](int s, int i) {
        const Chain::Section& m = chain.sections[s];
        const EvenOdd* forms[5] = {&m.a, &m.b, &m.c, &m.d, &m.divisor};
        return dual(*forms[i], m.slopes[i], x, u);
    };
    // A lone section has no use for v1, which stays at its default.
    Dual v0 = entry(last, 0), v1 = last > 0 ? entry(last, 2) : Dual{};
    for (int s = last - 1; s >= 0; --s) {
        // Held apart until v1 is worked out, which still needs the old v0.
        const Dual next = plus(times(entry(s, 0), v0), times(entry(s, 1), v1));
        if (s > 0) v1 = plus(times(entry(s, 2), v0), times(entry(s, 3), v1));
        v0 = next;
    }
    double sum = log_slope(v0);
    for (int s = 0; s < chain.count; ++s) sum -= log_slope(entry(s, 4));
    // The sum is a delay in the scaled frequency x; dividing by 2 pi scale_hz makes it seconds. A
    // sum of 1 at 1000 Hz is about 0.159 ms.
    return sum / (2 * std::numbers::pi * scale_hz);
}

// Here x is the polynomials' own variable, jx in the functions above. The even and odd split holds
// on the imaginary axis alone, so this takes the matrices' original coefficients.
Evaluated chain_determinant(const Chain& chain, Complex x) {
    const int last = chain.count - 1;
    const auto at = [&](int s, const Polynomial ChainMatrix::*entry) { return horner_at(chain.sections[s].matrix.*entry, x); };
    Evaluated v0 = at(last, &ChainMatrix::a), v1 = last > 0 ? at(last, &ChainMatrix::c) : Evaluated{};
    for (int s = last - 1; s >= 0; --s) {
        const Evaluated next = plus(times(at(s, &ChainMatrix::a), v0), times(at(s, &ChainMatrix::b), v1));
        if (s > 0) v1 = plus(times(at(s, &ChainMatrix::c), v0), times(at(s, &ChainMatrix::d), v1));
        v0 = next;
    }
    return v0;
}

Expanded determinant_of(const Chain& chain) {
    const int last = chain.count - 1;
    const auto& at = [&](int s) -> const ChainMatrix& { return chain.sections[s].matrix; };
    // Two columns used in turn, since set_sum cannot write over what it reads; now tells which one
    // holds the latest.
    Expanded v[2][2];  // (v0, v1), then the next
    v[0][0] = expanded_of(at(last).a), v[0][1] = expanded_of(at(last).c);
    int now = 0;
    for (int s = last - 1; s >= 0; --s) {
        const Expanded *v0 = &v[now][0], *v1 = &v[now][1];
        set_sum(at(s).a, *v0, at(s).b, *v1, v[1 - now][0]);
        if (s > 0) set_sum(at(s).c, *v0, at(s).d, *v1, v[1 - now][1]);
        now = 1 - now;
    }
    // Leading coefficients that are exactly zero are cut, so that the degree is the true one: 1,
    // 2, 0 becomes degree 1. A tiny one stays, and degree 0 is the least.
    Expanded d = v[now][0];
    while (d.degree > 0 && d.c[d.degree] == 0.0) --d.degree;
    return d;
}

Evaluated evaluated_at(const Expanded& d, Complex x) { return horner_at(d, x); }

}  // namespace quelvane
