#include "numeric/logarithm.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace quelvane {

namespace {

// ln 2 in two parts, as fdlibm splits it: the high part ends in enough zero
// bits that k times it is exact for any exponent k of a double.
constexpr double ln2_high = 0x1.62e42feep-1;
constexpr double ln2_low = 0x1.a39ef35793c76p-33;
constexpr double sqrt2 = 0x1.6a09e667f3bcdp+0;
constexpr double decibels_per_neper = 4.3429448190325182765;  // 10 / ln 10

// R(z) = sum of 2 z^n / (2n + 1) for n = 1 to 10, by Horner's rule: the
// series of 2 atanh(s) = ln((1 + s) / (1 - s)) past its first term, in
// z = s^2. Here |s| <= 0.1716, so the terms left out are below 1e-18 of
// the result.
double series_rest(double z) {
    constexpr double coefficients[] = {2.0 / 3,  2.0 / 5,  2.0 / 7,  2.0 / 9,  2.0 / 11,
                                       2.0 / 13, 2.0 / 15, 2.0 / 17, 2.0 / 19, 2.0 / 21};
    double r = 0;
    for (int i = 9; i >= 0; --i) r = r * z + coefficients[i];
    return r * z;
}

}  // namespace

double natural_log(double x) {
    if (!(x > 0)) return x == 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    if (x == std::numeric_limits<double>::infinity()) return x;
    // x = m 2^k with m in [sqrt(2)/2, sqrt(2)), exactly, subnormals scaled up first.
    int k = 0;
    if (x < std::numeric_limits<double>::min()) {
        x *= 0x1p54;
        k = -54;
    }
    const auto bits = std::bit_cast<std::uint64_t>(x);
    k += static_cast<int>(bits >> 52) - 1023;
    double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFF) | 0x3FF0000000000000);
    if (m >= sqrt2) {
        m *= 0.5;
        ++k;
    }
    // ln m = ln(1 + f) = 2 atanh(s) with s = f / (2 + f): 2 s + s R, and
    // 2 s = f - f^2/2 + s f^2/2, which keeps the error within an ulp.
    const double f = m - 1;  // exact
    const double s = f / (2 + f);
    const double half_square = 0.5 * f * f;
    const double dk = k;
    return dk * ln2_high - ((half_square - (s * (half_square + series_rest(s * s)) + dk * ln2_low)) - f);
}

double decibels(double power) { return decibels_per_neper * natural_log(power); }

}  // namespace quelvane
