// e^x, sinh and cosh: x = (128 m + j) ln2/128 + r with |r| <= ln2/256, so
// that e^x = 2^m 2^(j/128) e^r, the power of two from a table, e^r from a
// short series.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/elementary.h"
#include "numeric/kernels.h"

namespace quelvane::math {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

constexpr int table_bits = 7;
constexpr int table_size = 1 << table_bits;

// ln 2 to twice a double's precision, for the table alone.
constexpr DoubleDouble ln2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

// 2^(j/128) = e^a, a = j ln2/128 < 0.69, by its Taylor series to the term
// a^28/28! (below 2^-110), in double-double.
constexpr DoubleDouble power_of_two_fraction(int j) {
    const DoubleDouble a = ln2 * static_cast<double>(j) / static_cast<double>(table_size);
    DoubleDouble sum{1};
    for (int n = 28; n >= 1; --n) sum = DoubleDouble{1} + a * sum / static_cast<double>(n);
    return sum;
}

constexpr std::array<DoubleDouble, table_size> power_of_two_fractions = [] {
    std::array<DoubleDouble, table_size> table{};
    for (int j = 0; j < table_size; ++j) table[j] = power_of_two_fraction(j);
    return table;
}();

// ln2/128 in two parts: the first of 35 bits, so that k times it is exact
// for every |k| < 2^18, which |x| <= 746 keeps.
constexpr double ln2_fraction_hi = 0x1.62e42fefcp-8;
constexpr double ln2_fraction_lo = -0x1.c610ca86c3899p-44;
constexpr double fractions_per_ln2 = 0x1.71547652b82fep+7;  // 128 / ln2

// Adding and taking away 1.5 2^52 rounds a double below 2^51 to an integer.
constexpr double integer_shifter = 0x1.8p52;

// (e^r - 1 - r - r^2/2) / r^3 for |r| <= 2^-8.5: the Taylor series to the
// term in r^7, whose first left out is below 2^-83.
double cubic_rest(double r) {
    constexpr double c3 = 1.0 / 6, c4 = 1.0 / 24, c5 = 1.0 / 120, c6 = 1.0 / 720, c7 = 1.0 / 5040;
    return c3 + r * (c4 + r * (c5 + r * (c6 + r * c7)));
}

// 2^n for a normal power of two, -1022 <= n <= 1023.
double power_of_two(int n) { return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52); }

// e^|x| for |x| <= 25 as a double-double: no scaling overflows there.
DoubleDouble exp_extended(double a) {
    const Scaled e = exp_kernel({a});
    const double scale = power_of_two(e.exponent);
    return {e.unit.hi * scale, e.unit.lo * scale};
}

// 1 / e for e >= 1, to twice a double's precision.
DoubleDouble reciprocal(DoubleDouble e) {
    const double q = 1 / e.hi;
    const DoubleDouble p = two_product(q, e.hi);
    const double residual = ((1 - p.hi) - p.lo) - q * e.lo;  // 1 - p.hi is exact
    return quick_two_sum(q, residual * q);
}

// e^a / 2 for 25 < a: e^-a no longer shows, and the halving keeps sinh and
// cosh finite a little beyond where e^a overflows.
double half_exp(double a) {
    if (a > 746) return infinity;
    Scaled e = exp_kernel({a});
    --e.exponent;
    return rounded(e);
}

}  // namespace

Scaled exp_kernel(DoubleDouble t) {
    const double kd = (t.hi * fractions_per_ln2 + integer_shifter) - integer_shifter;
    const int k = static_cast<int>(kd);
    // r = t - k ln2/128: t.hi - kd ln2_fraction_hi is exact (Sterbenz).
    const DoubleDouble r = two_sum(t.hi - kd * ln2_fraction_hi, t.lo - kd * ln2_fraction_lo);
    // e^r = 1 + r.hi + rest, rest small enough to carry in a double.
    const double h = r.hi, h2 = h * h;
    const double rest = 0.5 * h2 + h2 * h * cubic_rest(h) + r.lo * (1 + h);
    // s e^r with s = 2^(j/128): s.hi + s.hi h exactly, then the small terms.
    const DoubleDouble s = power_of_two_fractions[static_cast<unsigned>(k) % table_size];
    const DoubleDouble p = two_product(s.hi, h);
    const DoubleDouble a = quick_two_sum(s.hi, p.hi);
    const double low = a.lo + p.lo + s.hi * rest + s.lo * (1 + h);
    return {quick_two_sum(a.hi, low), k >> table_bits};
}

double rounded(Scaled value) {
    const int n = value.exponent;
    const DoubleDouble u = value.unit;
    if (n >= -1021 && n <= 1023) return u.hi * power_of_two(n);  // unit >= 0.997: normal
    if (n > 1023) return u.hi * power_of_two(n - 1023) * power_of_two(1023);
    // Below 2^-1022 the result's last bit is 2^-1074: scaled by 2^1022, the
    // sum lands in [1, 2) after adding 1, where a double's last bit is 2^-52,
    // and rounds there once.
    const double scale = power_of_two(n + 1022);
    const double hi = u.hi * scale, lo = u.lo * scale;
    if (hi >= 1) return (hi + lo) * power_of_two(-1022);
    const DoubleDouble one_more = quick_two_sum(1, hi);
    return ((one_more.hi + (one_more.lo + lo)) - 1) * power_of_two(-1022);
}

double exp(double x) {
    if (!(std::fabs(x) <= 746)) {
        if (std::isnan(x)) return x;
        return x > 0 ? infinity : 0;
    }
    return rounded(exp_kernel({x}));
}

double cosh(double x) {
    const double a = std::fabs(x);
    if (!(a <= 25)) return std::isnan(x) ? x : half_exp(a);
    const DoubleDouble e = exp_extended(a);
    const DoubleDouble sum = e + reciprocal(e);
    return 0.5 * sum.hi;
}

double sinh(double x) {
    const double a = std::fabs(x);
    if (!(a <= 25)) return std::isnan(x) ? x : std::copysign(half_exp(a), x);
    if (a < 0x1p-4) {
        // x + x^3 (1/6 + x^2/120 + ...) to the term in x^11; the first left
        // out is below 2^-80 of the value.
        constexpr double c3 = 1.0 / 6, c5 = 1.0 / 120, c7 = 1.0 / 5040, c9 = 1.0 / 362880, c11 = 1.0 / 39916800;
        const double z = x * x;
        return x + x * z * (c3 + z * (c5 + z * (c7 + z * (c9 + z * c11))));
    }
    // e - 1/e cancels at most 4 bits here, of the 2^-69 of e's error.
    const DoubleDouble e = exp_extended(a);
    const DoubleDouble difference = e - reciprocal(e);
    return std::copysign(0.5 * difference.hi, x);
}

}  // namespace quelvane::math
