// Nearest-rank percentiles against a full sort and the rank worked out in
// whole numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "numeric/logarithm.h"
#include "tolerances/percentile.h"
#include "tolerances/random.h"

namespace {

using namespace quelvane;

// The ceil(p N / 100)-th smallest, for a whole p, from a sorted copy.
double sorted_rank(std::vector<double> values, int p) {
    std::sort(values.begin(), values.end());
    const std::size_t rank = (static_cast<std::size_t>(p) * values.size() + 99) / 100;
    return values[std::max<std::size_t>(rank, 1) - 1];
}

// Values with repeats: a coarse uniform sample.
std::vector<double> sample(std::size_t count, std::uint64_t seed) {
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = std::round(100 * uniform_of(random_word(Stream{seed, static_cast<std::uint32_t>(i), 0}, 0)));
    return values;
}

TEST(Percentile, IsTheNearestRankOfTheSortedSample) {
    for (std::size_t count : {1, 2, 3, 19, 20, 21, 99, 100, 101, 1000, 10007}) {
        const std::vector<double> values = sample(count, count);
        for (int p : {1, 5, 10, 25, 50, 75, 95, 99, 100}) {
            std::vector<double> copy = values;
            EXPECT_EQ(percentile(copy, p), sorted_rank(values, p)) << count << " values, p " << p;
        }
        std::vector<double> copy = values;
        const Percentiles all = percentiles_of(copy);
        EXPECT_EQ(all.p5, sorted_rank(values, 5)) << count;
        EXPECT_EQ(all.p50, sorted_rank(values, 50)) << count;
        EXPECT_EQ(all.p95, sorted_rank(values, 95)) << count;
    }
}

TEST(Percentile, RanksOfSmallSamples) {
    std::vector<double> one{4.5};
    EXPECT_EQ(percentiles_of(one).p5, 4.5);
    EXPECT_EQ(percentiles_of(one).p95, 4.5);
    // Twenty values: the 1st, 10th and 19th smallest.
    std::vector<double> twenty;
    for (int i = 20; i >= 1; --i) twenty.push_back(i);
    const Percentiles p = percentiles_of(twenty);
    EXPECT_EQ(p.p5, 1);
    EXPECT_EQ(p.p50, 10);
    EXPECT_EQ(p.p95, 19);
    EXPECT_EQ(percentile(twenty, 100), 20);
    EXPECT_EQ(percentile(twenty, 0.1), 1);
    std::vector<double> none;
    EXPECT_TRUE(std::isnan(percentile(none, 50)));
    EXPECT_TRUE(std::isnan(percentiles_of(none).p50));
}

TEST(Percentile, NaNRanksAboveEveryNumberAndMinusZeroBelowZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> values{nan, 0.0, -0.0, 3, -nan, 1, 0.0, -0.0, 2, nan};
    // Sorted: -0 -0 0 0 1 2 3 NaN NaN NaN.
    std::vector<double> copy = values;
    EXPECT_TRUE(std::signbit(percentile(copy, 10)));
    copy = values;
    EXPECT_TRUE(std::signbit(percentile(copy, 20)));
    copy = values;
    EXPECT_FALSE(std::signbit(percentile(copy, 30)));
    copy = values;
    EXPECT_EQ(percentile(copy, 70), 3);
    copy = values;
    EXPECT_TRUE(std::isnan(percentile(copy, 80)));
    copy = values;
    const Percentiles p = percentiles_of(copy);
    EXPECT_TRUE(std::signbit(p.p5));
    EXPECT_EQ(p.p50, 1);
    EXPECT_TRUE(std::isnan(p.p95));
}

// The ranks of a sorted copy, in the order the header gives: numbers
// ascending, -0 before +0, NaN last.
Percentiles sorted_ranks(std::vector<double> values) {
    std::stable_sort(values.begin(), values.end(), [](double a, double b) {
        if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
        return a < b || (a == b && std::signbit(a) && !std::signbit(b));
    });
    const auto at = [&](int p) { return values[std::max<std::size_t>((p * values.size() + 99) / 100, 1) - 1]; };
    return {at(5), at(50), at(95)};
}

// The same bits, but for a NaN's.
bool same_bits(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void expect_same_bits(const Percentiles& a, const Percentiles& b, const std::string& name) {
    EXPECT_TRUE(same_bits(a.p5, b.p5)) << name << ": p5 " << a.p5 << " against " << b.p5;
    EXPECT_TRUE(same_bits(a.p50, b.p50)) << name << ": p50 " << a.p50 << " against " << b.p50;
    EXPECT_TRUE(same_bits(a.p95, b.p95)) << name << ": p95 " << a.p95 << " against " << b.p95;
}

// Samples large enough to be selected from a sample of their own, in the
// orders that could mislead it: sorted either way, alike, in a few values
// only, with NaN, infinities and zeros of both signs, and with the values
// that an evenly spaced sample would pick all far below the others.
TEST(Percentile, LargeSamplesAreTheNearestRankOfTheSortedSample) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
    for (std::size_t count : {4096, 5000, 10007, 100003}) {
        std::vector<std::pair<std::string, std::vector<double>>> samples;
        std::vector<double> ascending(count), alike(count, 2.5), few = sample(count, 7), special = sample(count, 9);
        for (std::size_t i = 0; i < count; ++i) ascending[i] = static_cast<double>(i) - 100;
        for (std::size_t i = 0; i < count; i += 7) special[i] = std::array{nan, -nan, 0.0, -0.0, infinity, -infinity, 1e300}[i % 7];
        // Three NaN in four, so that two ranks fall among them.
        std::vector<double> mostly_nan = sample(count, 11);
        for (std::size_t i = 0; i < count; ++i)
            if (i % 4 != 0) mostly_nan[i] = i % 2 == 0 ? nan : -nan;
        std::vector<double> misleading = sample(count, 13);
        for (std::size_t m = 1; m <= count; m *= 2)
            for (std::size_t i = 0; i < m; ++i) misleading[i * count / m] = -1e6 - static_cast<double>(i);
        samples = {{"ascending", ascending}, {"descending", {ascending.rbegin(), ascending.rend()}}, {"alike", alike},
                   {"few values", few}, {"special values", special}, {"mostly NaN", mostly_nan}, {"misleading", misleading}};
        for (auto& [name, values] : samples) {
            const Percentiles expected = sorted_ranks(values);
            std::vector<double> copy = values;
            const Percentiles p = percentiles_of(copy);
            expect_same_bits(p, expected, std::to_string(count) + " values, " + name);
            if (name == "mostly NaN") {
                EXPECT_TRUE(std::isnan(expected.p50)) << count;
            }
        }
    }
}

// The percentiles of powers in decibels are those of the decibels of
// every power, to the bit, also where powers lie an ulp apart.
TEST(Percentile, DecibelsOfThePowersPercentilesAreThePercentilesOfTheirDecibels) {
    const double infinity = std::numeric_limits<double>::infinity();
    for (std::size_t count : {1, 20, 1000, 4096, 20001}) {
        for (double centre : {1.0, 1 + 0x1p-40, 3.7e-5, 2.2e-19, 0.5, 7e12}) {
            std::vector<double> powers(count);
            for (std::size_t i = 0; i < count; ++i) {
                const double u = uniform_of(random_word(Stream{5, static_cast<std::uint32_t>(i), 0}, 0));
                // Every third one of a handful of values, each a few ulps from the last.
                double p = centre * (1 + 1e-3 * u);
                if (i % 3 == 0) {
                    p = centre;
                    for (std::size_t step = 0; step < i % 11; ++step) p = std::nextafter(p, infinity);
                }
                powers[i] = p;
            }
            if (count > 100) powers[count / 2] = 0, powers[count / 3] = infinity;
            std::vector<double> db(count);
            for (std::size_t i = 0; i < count; ++i) db[i] = decibels(powers[i]);
            const Percentiles expected = percentiles_of(db);
            expect_same_bits(decibel_percentiles_of(powers), expected,
                             std::to_string(count) + " powers about " + std::to_string(centre));
        }
    }
}

// What the percentiles of powers in decibels rest on: decibels never fall
// as the power rises, not even by the last bit, here over runs of
// neighbouring doubles about every power of two and about sqrt(2) times it,
// where the logarithm's reduction changes, and about random powers.
TEST(Percentile, DecibelsNeverFallAsThePowerRises) {
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> starts;
    for (int e = -1074; e <= 1023; ++e)
        for (double m : {1.0, 0x1.6a09e667f3bcdp+0}) starts.push_back(std::ldexp(m, e));
    for (std::uint32_t i = 0; i < 2000; ++i)
        starts.push_back(std::ldexp(1.5 + 0.5 * uniform_of(random_word(Stream{3, i, 0}, 0)), static_cast<int>(i % 600) - 300));
    long falls = 0;
    for (double x : starts) {
        for (int step = 0; step < 1000 && x > 0; ++step) x = std::nextafter(x, 0.0);
        double before = decibels(x);
        for (int step = 0; step < 2000 && x < infinity; ++step) {
            x = std::nextafter(x, infinity);
            const double db = decibels(x);
            if (db < before && falls++ < 5) ADD_FAILURE() << "decibels fall at " << std::hexfloat << x;
            before = db;
        }
    }
    EXPECT_EQ(falls, 0);
}

}  // namespace
