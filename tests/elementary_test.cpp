// The elementary functions within an ulp of the true value, against long
// double references, over dense sweeps of their ranges and the edges within
// them; and exact where the program's figures need it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "numeric/elementary.h"
#include "ulps.h"

namespace {

namespace math = quelvane::math;
using test::evenly;
using test::logarithmically;

// The number of points asked for in each sweep. Vectors that are paired index by index are all
// built with it, so they have to change together.
constexpr int dense = 200000;
// The least subnormal, 2^-1074, not the least normal DBL_MIN, so that sweeps over every double
// take in the subnormals.
constexpr double smallest = DBL_TRUE_MIN;
constexpr double largest = DBL_MAX;
constexpr double pi = 3.141592653589793;

using Unary = double (*)(double);
using Reference = long double (*)(long double);

// Within an ulp is what the figures need; the functions carried in
// double-double and rounded once are within a hair of half an ulp, and held
// to it here: a second rounding anywhere (in a subnormal result, say) shows.
constexpr double rounded_once = 0.505;

// A row that gives no bound is held to rounded_once. The log, sin and cos rows give 1.0 instead,
// so a new row for one of these has to state it too.
struct Sweep {
    const char* name;
    Unary ours;
    Reference truth;
    std::vector<double> xs;
    double bound = rounded_once;
};

// The references: the C library's long double functions.
long double exp_l(long double x) { return std::exp(x); }
// std::log and its kin are overloaded; a wrapper with a single signature can be stored as a
// Reference without a cast.
long double log_l(long double x) { return std::log(x); }
long double log10_l(long double x) { return std::log10(x); }
long double sin_l(long double x) { return std::sin(x); }
long double cos_l(long double x) { return std::cos(x); }
long double sinh_l(long double x) { return std::sinh(x); }
long double cosh_l(long double x) { return std::cosh(x); }
long double asinh_l(long double x) { return std::asinh(x); }

// Wide sweeps are joined by narrow ones, because a wide one puts few points where a method changes
// or a result turns subnormal. The exp range goes past both ends: results round to 0 below about
// -745.13 and overflow above about 709.78.
std::vector<Sweep> sweeps() {
    return {
        {"exp, all of its range", math::exp, exp_l, evenly(-746, 710, dense)},
        {"exp, near 0", math::exp, exp_l, logarithmically(0x1p-60, 1, dense, true)},
        {"exp, subnormal results", math::exp, exp_l, evenly(-745.2, -708, dense)},
        {"exp, near overflow", math::exp, exp_l, evenly(700, 709.79, dense)},
        {"log, every double", math::log, log_l, logarithmically(smallest, largest, dense, false), 1.0},
        {"log, near 1", math::log, log_l, evenly(1 - 0x1p-8, 1 + 0x1p-7, dense), 1.0},
        {"log10, every double", math::log10, log10_l, logarithmically(smallest, largest, dense, false)},
        {"log10, near 1", math::log10, log10_l, evenly(1 - 0x1p-8, 1 + 0x1p-7, dense)},
        {"log10, the plot's decades", math::log10, log10_l, logarithmically(1e-3, 1e9, dense, false)},
        {"sin, [-pi/4, pi/4]", math::sin, sin_l, evenly(-pi / 4, pi / 4, dense), 1.0},
        {"sin, [-10, 10]", math::sin, sin_l, evenly(-10, 10, dense), 1.0},
        {"sin, [-1e6, 1e6]", math::sin, sin_l, evenly(-1e6, 1e6, dense), 1.0},
        {"sin, about 3.1e6", math::sin, sin_l, evenly(3.0e6, 3.3e6, dense), 1.0},
        {"sin, every double", math::sin, sin_l, logarithmically(smallest, largest, dense, true), 1.0},
        {"cos, [-pi/4, pi/4]", math::cos, cos_l, evenly(-pi / 4, pi / 4, dense), 1.0},
        {"cos, [-10, 10]", math::cos, cos_l, evenly(-10, 10, dense), 1.0},
        {"cos, [-1e6, 1e6]", math::cos, cos_l, evenly(-1e6, 1e6, dense), 1.0},
        {"cos, about 3.1e6", math::cos, cos_l, evenly(3.0e6, 3.3e6, dense), 1.0},
        {"cos, every double", math::cos, cos_l, logarithmically(smallest, largest, dense, true), 1.0},
        {"sinh, all of its range", math::sinh, sinh_l, evenly(-711, 711, dense)},
        {"sinh, [-1, 1]", math::sinh, sinh_l, evenly(-1, 1, dense)},
        {"sinh, near 0", math::sinh, sinh_l, logarithmically(0x1p-40, 1, dense, true)},
        {"sinh, about the series' end", math::sinh, sinh_l, evenly(0x1p-4 - 0x1p-8, 0x1p-4 + 0x1p-8, dense)},
        {"cosh, all of its range", math::cosh, cosh_l, evenly(-711, 711, dense)},
        {"cosh, [-2, 2]", math::cosh, cosh_l, evenly(-2, 2, dense)},
        {"cosh, near 0", math::cosh, cosh_l, logarithmically(0x1p-40, 1, dense, true)},
        {"asinh, every double", math::asinh, asinh_l, logarithmically(smallest, largest, dense, true)},
        {"asinh, [-2, 2]", math::asinh, asinh_l, evenly(-2, 2, dense)},
        {"asinh, near 0", math::asinh, asinh_l, logarithmically(0x1p-30, 0x1p-2, dense, true)},
    };
}

TEST(Elementary, EachWithinAnUlpOverDenseSweeps) {
    for (const Sweep& sweep : sweeps()) {
        const test::Worst worst = test::worst_of(sweep.xs, sweep.ours, sweep.truth);
        EXPECT_LT(worst.error, sweep.bound) << sweep.name << ": " << worst.where();
        // Printed for passing sweeps as well, so that a loss of accuracy still within the bound
        // can be seen.
        std::printf("%-32s %.3f ulp\n", sweep.name, worst.error);
    }
}

// Arguments near multiples of pi/2, where the reduction cancels most: the
// doubles nearest to k pi/2, and one of the doubles nearest to one at all
// (x mod pi/2 about 2^-61 x).
TEST(Elementary, SinAndCosWithinAnUlpNearMultiplesOfHalfPi) {
    std::vector<double> xs;
    // The step 997 is odd, so k is even and odd in turn. Near even multiples sin is close to zero
    // and near odd ones cos is, so both functions meet their hard cases. The product is formed in
    // long double and rounded once to the nearest double.
    for (long k = 1; k < 2000000; k += 997) xs.push_back(static_cast<double>(k * 1.57079632679489661923132169163975L));
    // Larger multiples up to 2^40, thinly spread. k * 3 + 1 also switches between even and odd.
    for (long k = 1L << 21; k < 1L << 40; k = k * 3 + 1) xs.push_back(static_cast<double>(k * 1.57079632679489661923132169163975L));
    // The argument is about 2^849, so its reduction needs bits of 2/pi far beyond the leading
    // ones. ldexp scales exactly, so this is precisely the intended double.
    xs.push_back(std::ldexp(6381956970095103.0, 797));
    const Sweep near_multiples[] = {{"sin near k pi/2", math::sin, sin_l, xs, 1.0},
                                    {"cos near k pi/2", math::cos, cos_l, xs, 1.0}};
    for (const Sweep& sweep : near_multiples) {
        const test::Worst worst = test::worst_of(sweep.xs, sweep.ours, sweep.truth);
        EXPECT_LT(worst.error, sweep.bound) << sweep.name << ": " << worst.where();
        std::printf("%-32s %.3f ulp\n", sweep.name, worst.error);
    }
}

// Keeps the worst point with both arguments, the result and the reference, so that a failure can
// show the call that caused it.
template <class Points>
test::Worst worst_power(Points points) {
    test::Worst worst;
    for (const auto& [x, y] : points) {
        const double got = math::pow(x, y);
        const long double truth = std::pow(static_cast<long double>(x), static_cast<long double>(y));
        const double error = test::ulps(got, truth);
        if (!(error <= worst.error)) worst = {error, x, y, got, truth};
    }
    return worst;
}

// Pairs by index; ys must be at least as long as xs, as its length is not checked.
std::vector<std::pair<double, double>> pairs(const std::vector<double>& xs, const std::vector<double>& ys) {
    std::vector<std::pair<double, double>> points;
    for (std::size_t i = 0; i < xs.size(); ++i) points.emplace_back(xs[i], ys[i]);
    return points;
}

TEST(Elementary, PowWithinAnUlp) {
    // Every base, with an exponent that puts the power anywhere in range.
    const std::vector<double> bases = logarithmically(smallest, largest, dense, false);
    // The natural logarithms wanted of the powers. Dividing one by the logarithm of the base gives
    // the exponent: base 100 and 460.517 give 460.517 / 4.60517 = 100, so the power is 1e200.
    // Exponents drawn freely would send most of the extreme bases to 0 or infinity.
    const std::vector<double> logs = evenly(-745, 709.7, dense, 2);
    std::vector<double> exponents;
    for (std::size_t i = 0; i < bases.size(); ++i) exponents.push_back(logs[i] / std::log(bases[i]));
    // Here the exponent magnifies any error in the logarithm of the base: 1 + 2^-20 to the 2^20 is
    // already about e, and the exponents go up to 2^40.
    const std::vector<double> near_one = evenly(1 - 0x1p-20, 1 + 0x1p-20, dense);
    std::vector<double> integers;
    // Rounding gives whole exponents from -40 to 40, negative ones and 0 included.
    for (const double y : evenly(-40, 40, dense, 3)) integers.push_back(std::round(y));
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> points;
    } cases[] = {
        {"any base, any power", pairs(bases, exponents)},
        {"bases near 1, large exponents", pairs(near_one, logarithmically(1, 0x1p40, dense, true))},
        {"[0.5, 2] to [-1000, 1000]", pairs(evenly(0.5, 2, dense), evenly(-1000, 1000, dense, 4))},
        {"[0, 100] to integers", pairs(evenly(0, 100, dense), integers)},
        {"10 to [-3, 9]", pairs(std::vector<double>(dense, 10.0), evenly(-3, 9, dense))},
        {"[1e-3, 1e3] to [-3, 3]", pairs(logarithmically(1e-3, 1e3, dense, false), evenly(-3, 3, dense, 5))},
    };
    for (const auto& [name, points] : cases) {
        const test::Worst worst = worst_power(points);
        EXPECT_LT(worst.error, rounded_once) << name << ": " << worst.where();
        std::printf("pow, %-27s %.3f ulp\n", name, worst.error);
    }
}

TEST(Elementary, Atan2WithinAnUlp) {
    // Takes y before x as atan2 does, but records x first in the result. xs must be at least as
    // long as ys.
    const auto angles = [](const std::vector<double>& ys, const std::vector<double>& xs) {
        test::Worst worst;
        for (std::size_t i = 0; i < ys.size(); ++i) {
            const double got = math::atan2(ys[i], xs[i]);
            const long double truth = std::atan2(static_cast<long double>(ys[i]), static_cast<long double>(xs[i]));
            const double error = test::ulps(got, truth);
            if (!(error <= worst.error)) worst = {error, xs[i], ys[i], got, truth};
        }
        return worst;
    };
    std::vector<double> near_diagonal = evenly(-1, 1, dense);
    // Moves each value next to 1 or -1 and keeps its sign: 0.5 becomes 1 + 2^-21 and -0.5 becomes
    // -(1 - 2^-21). Beside x = 1 the angles then lie just around pi/4 and -pi/4, on both sides of
    // each.
    for (double& y : near_diagonal) y = std::copysign(1 + y * 0x1p-20, y);
    const struct {
        const char* name;
        std::vector<double> ys, xs;
    } cases[] = {
        {"every pair of doubles", logarithmically(smallest, largest, dense, true, 1),
         logarithmically(smallest, largest, dense, true, 2)},
        {"within 2^60 of each other", logarithmically(0x1p-30, 0x1p30, dense, true, 3),
         logarithmically(0x1p-30, 0x1p30, dense, true, 4)},
        {"the square [-1, 1]", evenly(-1, 1, dense, 5), evenly(-1, 1, dense, 6)},
        {"near the diagonals", near_diagonal, std::vector<double>(dense, 1.0)},
        {"near the negative x axis", evenly(-1e-3, 1e-3, dense), std::vector<double>(dense, -1.0)},
    };
    for (const auto& [name, ys, xs] : cases) {
        const test::Worst worst = angles(ys, xs);
        EXPECT_LT(worst.error, rounded_once) << name << ": " << worst.where();
        std::printf("atan2, %-25s %.3f ulp\n", name, worst.error);
    }
}

// Reading the decimal text gives the double nearest to the power of ten without using pow, the
// function under test.
double decimal_power(int k) { return std::strtod(("1e" + std::to_string(k)).c_str(), nullptr); }

// The plot's axes step by decades: the exact powers of ten give exact
// logarithms, and the powers of ten the doubles nearest them.
TEST(Elementary, PowersOfTenExact) {
    // 10^22 is the last power of ten a double holds exactly: 5^22 still fits in 53 bits and 5^23
    // does not.
    for (int k = 0; k <= 22; ++k) EXPECT_EQ(math::log10(decimal_power(k)), k) << k;
    // 10^-k rounded to a normal double is within 2^-53 of it: its logarithm
    // rounds to -k.
    for (int k = 1; k <= 307; ++k) EXPECT_EQ(math::log10(decimal_power(-k)), -k) << k;
    // Goes beyond both ends on purpose: 1e-324 and below read as 0, and 1e309 and above as
    // infinity, and pow has to agree.
    for (int k = -326; k <= 310; ++k) EXPECT_EQ(math::pow(10, k), decimal_power(k)) << k;
    // Powers of two are exact down to the least subnormal 2^-1074, so no rounding is allowed here
    // at all.
    for (int k = -1074; k <= 1023; ++k) EXPECT_EQ(math::pow(2, k), std::ldexp(1.0, k)) << k;
}

// Small integer powers of exact values are exact, as a program expects of
// squares and cubes.
TEST(Elementary, ExactPowersExact) {
    // These values have so few significant bits that their squares and cubes are exact: the
    // largest, 1e5 cubed, is 1e15 and below 2^53. The plain products can therefore serve as the
    // truth, and the root of x * x must be x itself.
    for (const double x : {3.0, 0.5, 7.0, 1.25, 1e5}) {
        EXPECT_EQ(math::pow(x, 1), x);
        EXPECT_EQ(math::pow(x, 2), x * x);
        EXPECT_EQ(math::pow(x, 3), x * x * x);
        EXPECT_EQ(math::pow(x * x, 0.5), x);
    }
    EXPECT_EQ(math::pow(0.5, -3), 8);
    EXPECT_EQ(math::pow(4, -0.5), 0.5);
}

}  // namespace
