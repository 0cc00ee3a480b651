// log10, pow and asinh, all from one logarithm carried beyond a double:
// x = 2^k z with z in [0.709, 1.418), z = c (1 + u) with c the centre of one
// of 128 intervals of z, so ln x = k ln2 + ln c + ln(1 + u) with |u| <= 2^-8.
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
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The bits of 363/512, the least z: subtracting them from a double's bits
// leaves k in the exponent's place and the interval in the next 7 bits.
// The interval that holds 1 is then [1 - 2^-9, 1 + 2^-8), where c = 1.
constexpr std::uint64_t least_z_bits = 0x3FE6B00000000000;
constexpr int interval_bits = 7;
constexpr int interval_count = 1 << interval_bits;
constexpr int interval_shift = 52 - interval_bits;
constexpr std::uint64_t exponent_mask = 0xFFF0000000000000;
// Masks a double to its leading 26 bits, and 1/c is rounded to 26 bits, so
// that both halves of z times 1/c are exact.
constexpr std::uint64_t leading_half_mask = ~((std::uint64_t{1} << 27) - 1);

struct Interval {
    double inverse;     // 1/c to 26 bits
    DoubleDouble log;   // ln c = -ln(inverse)
};

// ln w = 2 atanh(s), s = (w - 1)/(w + 1), |s| < 0.18 for w in [0.7, 1.42]:
// the series to s^49, whose first term left out is below 2^-113.
constexpr DoubleDouble table_log(double w) {
    const DoubleDouble s = DoubleDouble{w - 1} / two_sum(w, 1);
    const DoubleDouble s2 = s * s;
    DoubleDouble sum = DoubleDouble{1} / 49.0;
    for (int n = 47; n >= 1; n -= 2) sum = DoubleDouble{1} / static_cast<double>(n) + s2 * sum;
    return s * sum * 2.0;
}

constexpr double to_26_bits(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x) + (std::uint64_t{1} << 26);
    return std::bit_cast<double>(bits & leading_half_mask);
}

constexpr std::array<Interval, interval_count> intervals = [] {
    std::array<Interval, interval_count> table{};
    for (std::uint64_t i = 0; i < interval_count; ++i) {
        const double start = std::bit_cast<double>(least_z_bits + (i << interval_shift));
        const double end = std::bit_cast<double>(least_z_bits + ((i + 1) << interval_shift));
        const double inverse = start <= 1 && 1 < end ? 1 : to_26_bits(2 / (start + end));
        table[i] = {inverse, -table_log(inverse)};
    }
    return table;
}();

// ln 2 in two parts, the first of 42 bits so that k times it is exact.
constexpr double ln2_hi = 0x1.62e42fefa38p-1;
constexpr double ln2_lo = 0x1.ef35793c7673p-45;
constexpr DoubleDouble ln2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr DoubleDouble inverse_ln10{0x1.bcb7b1526e50ep-2, 0x1.95355baaafad3p-57};

// (ln(1 + v) - v + v^2/2) / v^3 for |v| <= 2^-8, given v^2 too: the Taylor
// series to the term in v^9, whose first left out is below 2^-75 of
// ln(1 + v); in Estrin's order, for a shorter chain of dependent steps.
double cubic_rest(double v, double v2) {
    constexpr double c3 = 1.0 / 3, c4 = -1.0 / 4, c5 = 1.0 / 5, c6 = -1.0 / 6, c7 = 1.0 / 7, c8 = -1.0 / 8,
                     c9 = 1.0 / 9;
    const double v4 = v2 * v2;
    return (c3 + v * c4) + v2 * (c5 + v * c6) + v4 * ((c7 + v * c8) + v2 * c9);
}

// ln(1 + u), u = hi + lo exactly, |u| <= 2^-8 and |lo| <= 2^-61.
DoubleDouble log_near_one(DoubleDouble u) {
    const double v = u.hi;
    const DoubleDouble square = two_product(v, v);
    const DoubleDouble a = quick_two_sum(v, -0.5 * square.hi);
    // ln(1 + v + lo) = ln(1 + v) + lo/(1 + v), the quotient to lo v^2.
    const double low = a.lo - 0.5 * square.lo + square.hi * v * cubic_rest(v, square.hi) + u.lo * (1 - v + square.hi);
    return {a.hi, low};
}

// What an exponent's parity says of a negative base's power.
enum class Parity { fraction, even, odd };

Parity parity(double y) {
    if (std::trunc(y) != y) return Parity::fraction;
    const double half = 0.5 * y;
    return std::trunc(half) == half ? Parity::even : Parity::odd;
}

// x^y for finite x > 0 and finite y.
double positive_power(double x, double y) {
    const DoubleDouble l = log_kernel(x);
    const double estimate = y * l.hi;
    // Beyond 746 the power overflows or underflows whatever the rest; within,
    // |y| < 2^64, as |ln x| > 2^-54, and y splits into halves without overflow.
    if (!(std::fabs(estimate) <= 746)) return estimate > 0 ? infinity : 0;
    const DoubleDouble p = two_product(y, l.hi);
    return rounded(exp_kernel(quick_two_sum(p.hi, p.lo + y * l.lo)));
}

}  // namespace

DoubleDouble log_kernel(double x) {
    int k = 0;
    if (x < std::numeric_limits<double>::min()) {
        x *= 0x1p52;
        k = -52;
    }
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t offset = bits - least_z_bits;
    const Interval& interval = intervals[(offset >> interval_shift) % interval_count];
    k += static_cast<int>(static_cast<std::int64_t>(offset) >> 52);
    const double z = std::bit_cast<double>(bits - (offset & exponent_mask));
    // u = z / c - 1 exactly: z_hi / c is exact, and within 2^-7 of 1 it
    // takes 1 away exactly.
    const double z_hi = std::bit_cast<double>(std::bit_cast<std::uint64_t>(z) & leading_half_mask);
    const DoubleDouble u = two_sum(z_hi * interval.inverse - 1, (z - z_hi) * interval.inverse);
    const DoubleDouble near_one = log_near_one(u);
    const double dk = k;
    const DoubleDouble b = two_sum(dk * ln2_hi, interval.log.hi);
    const DoubleDouble c = two_sum(b.hi, near_one.hi);
    return quick_two_sum(c.hi, c.lo + b.lo + near_one.lo + interval.log.lo + dk * ln2_lo);
}

double log10(double x) {
    if (!(x > 0)) return x == 0 ? -infinity : not_a_number;
    if (x == infinity) return x;
    // Within 2^-69 of the true value before its one rounding: an exact power
    // of ten, whose logarithm is an integer, comes out exact.
    const DoubleDouble l = log_kernel(x);
    const DoubleDouble p = two_product(l.hi, inverse_ln10.hi);
    return p.hi + (p.lo + (l.hi * inverse_ln10.lo + l.lo * inverse_ln10.hi));
}

double pow(double x, double y) {
    if (y == 0 || x == 1) return 1;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const Parity kind = parity(y);
    double sign = 1;
    if (std::signbit(x)) {
        if (kind == Parity::odd) sign = -1;
        if (kind == Parity::fraction && x != 0 && !std::isinf(x)) return not_a_number;
        x = -x;
    }
    if (std::isinf(y)) {
        if (x == 1) return 1;
        return (x < 1) == (y < 0) ? infinity : 0;
    }
    if (x == 0) return sign * (y < 0 ? infinity : 0);
    if (std::isinf(x)) return sign * (y < 0 ? 0 : infinity);
    return sign * positive_power(x, y);
}

double asinh(double x) {
    const double a = std::fabs(x);
    // Below 2^-28, x^3/6 is under half an ulp of x.
    if (!(a >= 0x1p-28) || a == infinity) return x;
    double result;
    if (a > 0x1p28) {
        // sqrt(a^2 + 1) is a to within 2^-57 of it: ln(2a).
        const DoubleDouble l = log_kernel(a) + ln2;
        result = l.hi;
    } else {
        // w = a + sqrt(a^2 + 1) in double-double, then ln w = ln w.hi + w.lo / w.hi.
        const DoubleDouble square = two_product(a, a);
        const DoubleDouble s = two_sum(1, square.hi) + DoubleDouble{square.lo};
        const double root = std::sqrt(s.hi);
        const DoubleDouble root_square = two_product(root, root);
        const double root_lo = ((s.hi - root_square.hi) - root_square.lo + s.lo) / (2 * root);
        const DoubleDouble w = two_sum(a, root);
        const double w_lo = w.lo + root_lo;
        const DoubleDouble l = log_kernel(w.hi);
        result = l.hi + (l.lo + w_lo / w.hi);
    }
    return std::copysign(result, x);
}

}  // namespace quelvane::math
