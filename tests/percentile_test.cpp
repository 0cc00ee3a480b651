// Nearest-rank percentiles against a full sort and the rank worked out in
// whole numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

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

}  // namespace
