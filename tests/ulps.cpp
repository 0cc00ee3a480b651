/*
 * Measures how far a computed double lies from a long double reference, in units of the double's
 * last place, and draws the arguments to measure at. The sweeps depend on their seed alone, so a
 * failing argument comes up again on the next run.
 */
#include "ulps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace test {

double ulps(double got, long double truth) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (std::isnan(truth) || std::isnan(got)) return std::isnan(truth) && std::isnan(got) ? 0 : infinity;
    // Halfway between the largest double and 2^1024 and beyond, a double rounds to infinity.
    const long double overflow = std::ldexp(2.0L - std::ldexp(1.0L, -53), 1023);
    // Past that bound only the infinity of truth's own sign is right.
    if (std::fabs(truth) >= overflow) return got == std::copysign(infinity, static_cast<double>(truth)) ? 0 : infinity;
    if (std::isinf(got)) return infinity;
    int exponent = 0;
    std::frexp(truth, &exponent);  // 2^(exponent - 1) <= |truth| < 2^exponent
    // For a truth of 1 the exponent is 1 and the ulp 2^-52. The floor is -1021 - 53 = -1074, the
    // spacing of subnormals.
    const long double ulp = std::ldexp(1.0L, std::max(exponent - 53, DBL_MIN_EXP - DBL_MANT_DIG));
    return static_cast<double>(std::fabs(static_cast<long double>(got) - truth) / ulp);
}

std::vector<double> evenly(double low, double high, int count, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(low, high);
    std::vector<double> xs(static_cast<std::size_t>(count));
    for (double& x : xs) x = uniform(random);
    // Both ends are forced in, so count must be at least 1.
    xs.front() = low;
    xs.back() = high;
    return xs;
}

std::vector<double> logarithmically(double low, double high, int count, bool signed_too, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    // Both bounds must be positive for their logarithms.
    const double log_low = std::log2(low), log_high = std::log2(high);
    std::uniform_real_distribution<double> exponent(log_low, log_high);
    std::vector<double> xs;
    xs.reserve(static_cast<std::size_t>(count));
    while (static_cast<int>(xs.size()) < count) {
        // A power of two from the exponent, then random significand bits.
        const int e = static_cast<int>(std::floor(exponent(random)));
        const double power = std::ldexp(1.0, e);
        const std::uint64_t bits = random() >> 12;
        double x = power * (1 + std::ldexp(static_cast<double>(bits), -52));
        // The power of two is rounded down, so a low of 3 also draws from [2, 3); such draws are
        // dropped and not counted.
        if (x < low || !(x < high)) continue;
        if (signed_too && (random() & 1)) x = -x;
        xs.push_back(x);
    }
    return xs;
}

std::string Worst::where() const {
    char text[200];
    std::snprintf(text, sizeof text, "%.3f ulp at x = %a, y = %a: %a, truth %.21Lg", error, x, y, got, truth);
    return text;
}

}  // namespace test
