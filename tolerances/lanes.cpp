#include "tolerances/lanes.h"

#include <algorithm>
#include <numbers>

#include "tolerances/clones.h"

namespace quelvane {

namespace {

// The rows of a polynomial's norm form: its even coefficients, then its
// odd ones, signs alternating (c0, -c2, c4, ..., then c1, -c3, c5, ...).
constexpr int evens_of(int degree) { return degree / 2 + 1; }
constexpr int odds_of(int degree) { return (degree + 1) / 2; }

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
    const double* odd = rows + evens * stride;
    for (std::size_t i = 0; i < count; ++i) {
        double e = rows[(evens - 1) * stride + i];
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
        const auto c = [&](int j) {
            const int m = j / 2;
            const double r = rows[static_cast<std::size_t>(j % 2 == 0 ? m : evens + m) * stride + i];
            return m % 2 == 0 ? r : -r;
        };
        double value_re = c(degree), value_im = 0, slope_re = 0, slope_im = 0;
        for (int j = degree - 1; j >= 0; --j) {
            const double next_slope_re = value_re - slope_im * x, next_slope_im = slope_re * x + value_im;
            const double next_value_re = c(j) - value_im * x, next_value_im = value_re * x;
            slope_re = next_slope_re, slope_im = next_slope_im;
            value_re = next_value_re, value_im = next_value_im;
        }
        delay[i] += (slope_re * value_re + slope_im * value_im) / (value_re * value_re + value_im * value_im);
    }
}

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

}  // namespace

Lanes lanes_of(const Cascade& design) {
    Lanes l;
    l.count = design.count;
    l.constant_numerator = true;
    for (int s = 0; s < design.count; ++s) {
        l.numerator_degrees[s] = design.sections[s].numerator.degree;
        l.denominator_degrees[s] = design.sections[s].denominator.degree;
        l.constant_numerator = l.constant_numerator && l.numerator_degrees[s] == 0;
    }
    // The constant numerators' product in row 0.
    if (l.constant_numerator) l.rows = 1;
    for (int s = 0; s < design.count; ++s) {
        if (!l.constant_numerator) {
            l.numerator_rows[s] = l.rows;
            l.rows += l.numerator_degrees[s] + 1;
        }
        l.denominator_rows[s] = l.rows;
        l.rows += l.denominator_degrees[s] + 1;
    }
    return l;
}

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
    if (l.constant_numerator) table.values[lane] = constant;
}

QUELVANE_VECTOR_CLONES void powers_at(const Lanes& l, Table table, std::size_t count, double u, double* powers) {
    double denominators[most_lanes];
    std::fill_n(denominators, count, 1.0);
    for (int s = 0; s < l.count; ++s)
        multiply_norms(l.denominator_degrees[s], row_of(table, l.denominator_rows[s]), table.stride, count, u, denominators);
    if (l.constant_numerator) {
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
