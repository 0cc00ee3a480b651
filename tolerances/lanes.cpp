/*
 * Evaluates many builds of one design at one frequency in a single pass, for their power gains or
 * group delays. lanes_of lays out a table from the built design's degrees, its rows holding
 * coefficients; put_lane writes one build into one column, its lane; the functions ending in _at
 * then work through the columns side by side. Sections that load each other take a second layout,
 * marked chained, of matrix entries and their derivatives, which the chain_ functions read. Builds
 * must share the degrees of the design the layout came from, and count must not exceed most_lanes.
 */
#include "tolerances/lanes.h"

#include <algorithm>
#include <numbers>

#include "tolerances/chain.h"
#include "tolerances/clones.h"

namespace quelvane {

namespace {

// The rows of a polynomial's norm form: its even coefficients, then its
// odd ones, signs alternating (c0, -c2, c4, ..., then c1, -c3, c5, ...).
constexpr int evens_of(int degree) { return degree / 2 + 1; }
// With evens_of this makes degree + 1 rows: 2 + 2 for a cubic, 3 + 2 for a quartic, and 1 + 0 for
// a constant, which has no odd row.
constexpr int odds_of(int degree) { return (degree + 1) / 2; }

// Writes p down one column from the given row, a stride apart. A cubic fills four rows with c0,
// -c2, c1, -c3. The odd rows start where p's own degree puts them, so that degree must be the one
// the layout reserved rows for.
void put_norm_form(const Polynomial& p, Table table, int row, std::size_t lane) {
    const auto put = [&](int r, double value) { table.values[static_cast<std::size_t>(r) * table.stride + lane] = value; };
    for (int m = 0; m < evens_of(p.degree); ++m) put(row + m, m % 2 == 0 ? p.c[2 * m] : -p.c[2 * m]);
    for (int m = 0; m < odds_of(p.degree); ++m)
        put(row + evens_of(p.degree) + m, m % 2 == 0 ? p.c[2 * m + 1] : -p.c[2 * m + 1]);
}

// product[i] *= |p(jx)|^2 at u = x^2 in every lane, Horner's rule in u for
// e and o as tolerances/measure.cpp has it, operation for operation. The
// degree a template argument, so that the loop is straight arithmetic.
template <int degree>
QUELVANE_INLINE_IN_CLONES void multiply_norms_of(const double* rows, std::size_t stride, std::size_t count, double u,
                                                 double* product) {
    constexpr int evens = evens_of(degree), odds = odds_of(degree);
    // For a constant this points past its one row, and must not be read.
    const double* odd = rows + evens * stride;
    for (std::size_t i = 0; i < count; ++i) {
        double e = rows[(evens - 1) * stride + i];
        // The signs stored in the rows stand for the powers of j, so Horner's rule runs in plain
        // u. For 1 + 2x + x^2 at u = 1, e = -1 + 1 = 0 and o = 2, giving 0 + 1 * 4 = 4, which is
        // |2j|^2.
        for (int m = evens - 2; m >= 0; --m) e = e * u + rows[static_cast<std::size_t>(m) * stride + i];
        if constexpr (odds == 0) {
            product[i] *= e * e;
        } else {
            double o = odd[(odds - 1) * stride + i];
            for (int m = odds - 2; m >= 0; --m) o = o * u + odd[static_cast<std::size_t>(m) * stride + i];
            product[i] *= e * e + u * (o * o);
        }
    }
}

// delay[i] += Re(D'(jx) / D(jx)) in every lane, D'(jx) and D(jx) by
// Horner's rule as evaluated_at has them. Its complex products with jx are
// written out, (a + jb) jx = -bx + jax: the same numbers, since adding its
// zero terms (0 a, 0 b) to a value that is not zero changes no bit.
template <int degree>
QUELVANE_INLINE_IN_CLONES void add_delays_of(const double* rows, std::size_t stride, std::size_t count, double x,
                                             double* delay) {
    constexpr int evens = evens_of(degree);
    for (std::size_t i = 0; i < count; ++i) {
        // Gives back coefficient j with its own sign. For j = 3, m is 1: the second odd row, which
        // holds -c3, is read and negated.
        const auto c = [&](int j) {
            const int m = j / 2;
            const double r = rows[static_cast<std::size_t>(j % 2 == 0 ? m : evens + m) * stride + i];
            return m % 2 == 0 ? r : -r;
        };
        double value_re = c(degree), value_im = 0, slope_re = 0, slope_im = 0;
        for (int j = degree - 1; j >= 0; --j) {
            // The slope takes the value from before this step, as the derivative's Horner rule
            // needs, and each part needs the other's old number; hence the four temporaries,
            // assigned together afterwards.
            const double next_slope_re = value_re - slope_im * x, next_slope_im = slope_re * x + value_im;
            const double next_value_re = c(j) - value_im * x, next_value_im = value_re * x;
            slope_re = next_slope_re, slope_im = next_slope_im;
            value_re = next_value_re, value_im = next_value_im;
        }
        // The real part of a quotient, by multiplying with the conjugate of the value: only the
        // real part of that product is needed.
        delay[i] += (slope_re * value_re + slope_im * value_im) / (value_re * value_re + value_im * value_im);
    }
}

// Chooses the degree once for all lanes, outside the loop over them; anything above 5 is evaluated
// as 6. Inlining is forced where there are clones, because the AVX2 version of a caller covers
// only code compiled into it.
QUELVANE_INLINE_IN_CLONES void multiply_norms(int degree, const double* rows, std::size_t stride, std::size_t count,
                                              double u, double* product) {
    switch (degree) {
        case 0: return multiply_norms_of<0>(rows, stride, count, u, product);
        case 1: return multiply_norms_of<1>(rows, stride, count, u, product);
        case 2: return multiply_norms_of<2>(rows, stride, count, u, product);
        case 3: return multiply_norms_of<3>(rows, stride, count, u, product);
        case 4: return multiply_norms_of<4>(rows, stride, count, u, product);
        case 5: return multiply_norms_of<5>(rows, stride, count, u, product);
        default: return multiply_norms_of<6>(rows, stride, count, u, product);
    }
}

QUELVANE_INLINE_IN_CLONES void add_delays(int degree, const double* rows, std::size_t stride, std::size_t count,
                                          double x, double* delay) {
    switch (degree) {
        case 0: return add_delays_of<0>(rows, stride, count, x, delay);
        case 1: return add_delays_of<1>(rows, stride, count, x, delay);
        case 2: return add_delays_of<2>(rows, stride, count, x, delay);
        case 3: return add_delays_of<3>(rows, stride, count, x, delay);
        case 4: return add_delays_of<4>(rows, stride, count, x, delay);
        case 5: return add_delays_of<5>(rows, stride, count, x, delay);
        default: return add_delays_of<6>(rows, stride, count, x, delay);
    }
}

const double* row_of(Table table, int row) { return table.values + static_cast<std::size_t>(row) * table.stride; }

// A complex number in every lane, as its parts.
struct Values {
    // Room for most_lanes, of which the first count are filled; the rest stay uninitialized and
    // must not be read.
    double re[most_lanes], im[most_lanes];
};

// p(jx) = e(u) + j x o(u) in every lane, as chain.cpp has it.
template <int degree>
QUELVANE_INLINE_IN_CLONES void values_of(const double* rows, std::size_t stride, std::size_t count, double x, double u,
                                         Values& v) {
    constexpr int evens = evens_of(degree), odds = odds_of(degree);
    const double* odd = rows + evens * stride;
    for (std::size_t i = 0; i < count; ++i) {
        double e = rows[(evens - 1) * stride + i];
        for (int m = evens - 2; m >= 0; --m) e = e * u + rows[static_cast<std::size_t>(m) * stride + i];
        v.re[i] = e;
        if constexpr (odds == 0) {
            // Written although it is zero, since times_plus reads both parts whatever the degree.
            v.im[i] = 0.0;
        } else {
            double o = odd[(odds - 1) * stride + i];
            for (int m = odds - 2; m >= 0; --m) o = o * u + odd[static_cast<std::size_t>(m) * stride + i];
            v.im[i] = x * o;
        }
    }
}

QUELVANE_INLINE_IN_CLONES void values(int degree, const double* rows, std::size_t stride, std::size_t count, double x,
                                      double u, Values& v) {
    switch (degree) {
        case 0: return values_of<0>(rows, stride, count, x, u, v);
        case 1: return values_of<1>(rows, stride, count, x, u, v);
        case 2: return values_of<2>(rows, stride, count, x, u, v);
        case 3: return values_of<3>(rows, stride, count, x, u, v);
        case 4: return values_of<4>(rows, stride, count, x, u, v);
        case 5: return values_of<5>(rows, stride, count, x, u, v);
        default: return values_of<6>(rows, stride, count, x, u, v);
    }
}

// Entry e (a, b, c, d, the divisor) of section s, or its derivative.
struct Entries {
    // Held by reference, so the layout must outlive this object; the functions below make one for
    // the length of a call.
    const Lanes& l;
    Table table;
    std::size_t count;
    double x, u;

    int degree(int s, int e, bool slope) const {
        const int d = l.entry_degrees[s][e];
        // A constant's derivative counts as degree 0, not -1: it still has a row of its own in the
        // table.
        return slope ? std::max(d - 1, 0) : d;
    }
    void at(int s, int e, bool slope, Values& v) const {
        // An entry's derivative lies straight after its own degree + 1 rows. For an entry of
        // degree 2 at row 7, the entry has rows 7 to 9 and the derivative rows 10 and 11.
        const int row = l.entry_rows[s][e] + (slope ? l.entry_degrees[s][e] + 1 : 0);
        values(degree(s, e, slope), row_of(table, row), table.stride, count, x, u, v);
    }
};

// (a, b) times (c, d), as chain.cpp's times.
QUELVANE_INLINE_IN_CLONES void times_plus(const Values& a, const Values& p, const Values& b, const Values& q,
                                          std::size_t count, Values& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const double re = (a.re[i] * p.re[i] - a.im[i] * p.im[i]) + (b.re[i] * q.re[i] - b.im[i] * q.im[i]);
        const double im = (a.re[i] * p.im[i] + a.im[i] * p.re[i]) + (b.re[i] * q.im[i] + b.im[i] * q.re[i]);
        // Stored only once both parts are computed, so out may be one of the inputs.
        // chain_powers_at relies on this when it passes v1 as both.
        out.re[i] = re, out.im[i] = im;
    }
}

// Takes the real part of slope / value in each lane. A positive sign assigns it, so that call has
// to come first and needs no cleared sums; otherwise it is subtracted from what is there.
QUELVANE_INLINE_IN_CLONES void add_log_slopes(const Values& value, const Values& slope, std::size_t count, double sign,
                                              double* sums) {
    for (std::size_t i = 0; i < count; ++i) {
        const double l = (slope.re[i] * value.re[i] + slope.im[i] * value.im[i]) /
                         (value.re[i] * value.re[i] + value.im[i] * value.im[i]);
        sums[i] = sign > 0 ? l : sums[i] - l;
    }
}

}  // namespace

// Plans the rows for sections that do not load each other. Two sections with constant numerators
// and quadratic denominators take row 0 for the constant, rows 1 to 3 and rows 4 to 6: seven in
// all.
Lanes lanes_of(const Cascade& design) {
    Lanes l;
    l.count = design.count;
    l.constant_numerator = true;
    for (int s = 0; s < design.count; ++s) {
        l.numerator_degrees[s] = design.sections[s].numerator.degree;
        l.denominator_degrees[s] = design.sections[s].denominator.degree;
        // One numerator of higher degree is enough to give every section numerator rows, the
        // constant ones included.
        l.constant_numerator = l.constant_numerator && l.numerator_degrees[s] == 0;
    }
    // The constant numerators' product in row 0.
    if (l.constant_numerator) l.rows = 1;
    for (int s = 0; s < design.count; ++s) {
        // Without this, numerator_rows would claim rows that put_lane leaves unwritten when the
        // numerators are constant.
        if (!l.constant_numerator) {
            l.numerator_rows[s] = l.rows;
            l.rows += l.numerator_degrees[s] + 1;
        }
        l.denominator_rows[s] = l.rows;
        l.rows += l.denominator_degrees[s] + 1;
    }
    return l;
}

// Fills one build's column, leaving other lanes alone. Which rows are written follows the layout's
// constant_numerator, not the build's own degrees.
void put_lane(const Lanes& l, const Cascade& build, Table table, std::size_t lane) {
    // Each numerator's norm is c0 c0, multiplied in as magnitudes_db does.
    double constant = 1;
    for (int s = 0; s < l.count; ++s) {
        const TransferFunction& f = build.sections[s];
        if (l.constant_numerator)
            constant *= f.numerator.c[0] * f.numerator.c[0];
        else
            put_norm_form(f.numerator, table, l.numerator_rows[s], lane);
        put_norm_form(f.denominator, table, l.denominator_rows[s], lane);
    }
    // Row 0, so the lane is the whole index. Numerators 2 and 3 leave 4 * 9 = 36 here.
    if (l.constant_numerator) table.values[lane] = constant;
}

Lanes lanes_of(const Build& design) {
    if (!design.loaded) return lanes_of(design.cascade);
    Lanes l;
    l.count = design.cascade.count;
    l.chained = true;
    for (int s = 0; s < l.count; ++s) {
        const ChainMatrix& m = (*design.chains)[static_cast<std::size_t>(s)];
        // This order gives the entries their indices 0 to 4, by which put_lane and the chain_
        // functions find them. Changing it means changing all of them.
        const Polynomial* entries[5] = {&m.a, &m.b, &m.c, &m.d, &m.divisor};
        for (int e = 0; e < 5; ++e) {
            const int degree = entries[e]->degree;
            l.entry_degrees[s][e] = degree;
            l.entry_rows[s][e] = l.rows;
            // Rows for the entry, then for its derivative, which has at least one: 3 + 2 for
            // degree 2, 1 + 1 for a constant.
            l.rows += degree + 1 + std::max(degree, 1);
        }
    }
    return l;
}

void put_lane(const Lanes& l, const Build& build, Table table, std::size_t lane) {
    // The layout decides, not the build: its rows are meaningful for one of the two forms only.
    if (!l.chained) return put_lane(l, build.cascade, table, lane);
    const Chain chain = chain_of(build);
    for (int s = 0; s < l.count; ++s) {
        const Chain::Section& m = chain.sections[s];
        const EvenOdd* forms[5] = {&m.a, &m.b, &m.c, &m.d, &m.divisor};
        for (int e = 0; e < 5; ++e) {
            const int degree = l.entry_degrees[s][e];
            // Copies without changing signs, unlike put_norm_form: an EvenOdd already has them
            // alternating. The degree comes from the layout, so the odd rows start where values_of
            // looks for them.
            const auto put = [&](const EvenOdd& f, int row, int d) {
                for (int k = 0; k < evens_of(d); ++k) table.values[static_cast<std::size_t>(row + k) * table.stride + lane] = f.even[k];
                for (int k = 0; k < odds_of(d); ++k)
                    table.values[static_cast<std::size_t>(row + evens_of(d) + k) * table.stride + lane] = f.odd[k];
            };
            put(*forms[e], l.entry_rows[s][e], degree);
            put(m.slopes[e], l.entry_rows[s][e] + degree + 1, std::max(degree - 1, 0));
        }
    }
}

// Multiplies the matrices from the last section to the first, carrying just the first column (v0,
// v1) of the product. Its top entry at the end is the denominator; for two sections that is a0 a1
// + b0 c1. The numerator is the product of the divisors' norms.
QUELVANE_VECTOR_CLONES void chain_powers_at(const Lanes& l, Table table, std::size_t count, double x, double* powers) {
    const double u = x * x;
    const Entries entries{l, table, count, x, u};
    const int last = l.count - 1;
    Values v0, v1, a, b, c, d, next;
    entries.at(last, 0, false, v0);
    // A single section never reads v1, so it is left unset.
    if (last > 0) entries.at(last, 2, false, v1);
    for (int s = last - 1; s >= 0; --s) {
        entries.at(s, 0, false, a);
        entries.at(s, 1, false, b);
        times_plus(a, v0, b, v1, count, next);
        // The first section's lower entry would feed nothing further, so it is skipped.
        if (s > 0) {
            entries.at(s, 2, false, c);
            entries.at(s, 3, false, d);
            times_plus(c, v0, d, v1, count, v1);
        }
        // Replaced only now, because the lower entry above still needs the old v0.
        v0 = next;
    }
    double numerators[most_lanes];
    std::fill_n(numerators, count, 1.0);
    for (int s = 0; s < l.count; ++s)
        multiply_norms(l.entry_degrees[s][4], row_of(table, l.entry_rows[s][4]), table.stride, count, u, numerators);
    for (std::size_t i = 0; i < count; ++i) powers[i] = numerators[i] / (v0.re[i] * v0.re[i] + v0.im[i] * v0.im[i]);
}

// An entry times v0 plus the next times v1, and its derivative:
// (A v0 + B v1)' = (A' v0 + A v0') + (B' v1 + B v1'), as chain.cpp's
// duals have it.
struct Dual {
    // A value with its derivative along x, carried through the chain together.
    Values value, slope;
};

// Row 0 takes entries a and b, row 1 takes c and d, from the indices 2 * row and 2 * row + 1.
QUELVANE_INLINE_IN_CLONES void row_times(const Entries& entries, int s, int row, const Dual& v0, const Dual& v1, Dual& out) {
    Values a, as, b, bs, first;
    entries.at(s, 2 * row, false, a);
    entries.at(s, 2 * row, true, as);
    entries.at(s, 2 * row + 1, false, b);
    entries.at(s, 2 * row + 1, true, bs);
    times_plus(as, v0.value, a, v0.slope, entries.count, first);
    times_plus(bs, v1.value, b, v1.slope, entries.count, out.slope);
    // Adds the two halves of the product rule: first holds the a or c half, and out.slope already
    // holds the b or d half.
    for (std::size_t i = 0; i < entries.count; ++i) {
        out.slope.re[i] = first.re[i] + out.slope.re[i];
        out.slope.im[i] = first.im[i] + out.slope.im[i];
    }
    times_plus(a, v0.value, b, v1.value, entries.count, out.value);
}

// Runs the same recursion as chain_powers_at, with derivatives. The delay is the real part of the
// determinant's slope over its value, less the same for each divisor, since the divisors stand in
// the numerator.
QUELVANE_VECTOR_CLONES void chain_delays_at(const Lanes& l, Table table, std::size_t count, double x, double scale_hz,
                                            double* delays) {
    const Entries entries{l, table, count, x, x * x};
    const int last = l.count - 1;
    Dual v0, v1, next, below;
    entries.at(last, 0, false, v0.value);
    entries.at(last, 0, true, v0.slope);
    if (last > 0) {
        entries.at(last, 2, false, v1.value);
        entries.at(last, 2, true, v1.slope);
    }
    for (int s = last - 1; s >= 0; --s) {
        row_times(entries, s, 0, v0, v1, next);
        if (s > 0) {
            row_times(entries, s, 1, v0, v1, below);
            // v0 is still the old one here; both rows must be taken from the same pair before
            // either is replaced.
            v1 = below;
        }
        v0 = next;
    }
    double sums[most_lanes];
    // Comes before the divisors because it sets sums, which is uninitialized until now.
    add_log_slopes(v0.value, v0.slope, count, 1, sums);
    for (int s = 0; s < l.count; ++s) {
        // The recursion is over, so next serves as scratch space for the divisors.
        entries.at(s, 4, false, next.value);
        entries.at(s, 4, true, next.slope);
        add_log_slopes(next.value, next.slope, count, -1, sums);
    }
    // x is frequency over scale_hz, so dividing by this turns a slope in x into seconds: a sum of
    // 1 at a scale of 1000 Hz is 1 / 6283.2, about 159 microseconds.
    const double divisor = 2 * std::numbers::pi * scale_hz;
    for (std::size_t i = 0; i < count; ++i) delays[i] = sums[i] / divisor;
}

// Squared magnitudes for a layout that is not chained, from u = x^2 alone; no square root or
// decibels are taken here.
QUELVANE_VECTOR_CLONES void powers_at(const Lanes& l, Table table, std::size_t count, double u, double* powers) {
    double denominators[most_lanes];
    std::fill_n(denominators, count, 1.0);
    for (int s = 0; s < l.count; ++s)
        multiply_norms(l.denominator_degrees[s], row_of(table, l.denominator_rows[s]), table.stride, count, u, denominators);
    if (l.constant_numerator) {
        // Row 0 holds the finished product of the squared constants, so no numerator has to be
        // evaluated at this frequency.
        const double* constant = table.values;
        for (std::size_t i = 0; i < count; ++i) powers[i] = constant[i] / denominators[i];
        return;
    }
    double numerators[most_lanes];
    std::fill_n(numerators, count, 1.0);
    for (int s = 0; s < l.count; ++s)
        multiply_norms(l.numerator_degrees[s], row_of(table, l.numerator_rows[s]), table.stride, count, u, numerators);
    for (std::size_t i = 0; i < count; ++i) powers[i] = numerators[i] / denominators[i];
}

// Sums the denominators' delays alone. A numerator that is constant, or has only even or only odd
// powers, is purely real or imaginary at jx, and so would add nothing.
QUELVANE_VECTOR_CLONES void delays_at(const Lanes& l, Table table, std::size_t count, double x, double scale_hz,
                                      double* delays) {
    double sums[most_lanes];
    std::fill_n(sums, count, 0.0);
    for (int s = 0; s < l.count; ++s)
        add_delays(l.denominator_degrees[s], row_of(table, l.denominator_rows[s]), table.stride, count, x, sums);
    // response_at's own divisor.
    const double divisor = 2 * std::numbers::pi * scale_hz;
    for (std::size_t i = 0; i < count; ++i) delays[i] = sums[i] / divisor;
}

}  // namespace quelvane
