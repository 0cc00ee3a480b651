// The counter-based generator against SplitMix64's published sequence, its
// numbers against the distributions' theory, and the logarithm against the
// C library's.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "numeric/logarithm.h"
#include "tolerances/random.h"

namespace {

using namespace quelvane;

// With trial and part both zero, draw d has to give output d + 1 of the plain sequence. The
// generator therefore reaches any output straight from its index, with no state to step through
// first.
TEST(Random, WordsOfTrialZeroPartZeroAreSplitMix64sSequence) {
    // The first outputs of SplitMix64 (Vigna's splitmix64.c) from three seeds.
    struct Sequence {
        std::uint64_t seed;
        std::uint64_t words[3];
    };
    constexpr Sequence sequences[] = {
        {0, {0xE220A8397B1DCDAF, 0x6E789E6AA1B965F4, 0x06C45D188009454F}},
        {1, {0x910A2DEC89025CC1, 0xBEEB8DA1658EEC67, 0xF893A2EEFB32555E}},
        {1234567, {6457827717110365317u, 3203168211198807973u, 9817491932198370423u}},
    };
    for (const Sequence& s : sequences)
        for (int draw = 0; draw < 3; ++draw)
            EXPECT_EQ(random_word(Stream{s.seed, 0, 0}, static_cast<std::uint16_t>(draw)), s.words[draw])
                << "seed " << s.seed << ", draw " << draw;
}

TEST(Random, AWordIsAFixedFunctionOfSeedTrialPartAndDraw) {
    // mix(seed + (trial 2^32 + part 2^16 + draw + 1) gamma), worked out on its own.
    struct Case {
        Stream stream;
        std::uint16_t draw;
        std::uint64_t word;
    };
    // The first case has the counter 7 * 2^32 + 3 * 2^16 + 5 + 1. In the last one every field is
    // at its maximum, so the counter adds up to exactly 2^64 and wraps to 0, which leaves
    // mix(seed) alone. It pins the unsigned wraparound.
    constexpr Case cases[] = {
        {{42, 7, 3}, 5, 0x7f9b005cc0dadada},
        {{1, 9999999, 19}, 0, 0xe37625c4f6a8cb29},
        {{~std::uint64_t{0}, ~std::uint32_t{0}, 0xFFFF}, 0xFFFF, 0xb4d055fcf2cbbd7b},
    };
    for (const Case& c : cases) EXPECT_EQ(random_word(c.stream, c.draw), c.word);
}

TEST(Random, WordsDependOnTheirPlaceAloneAndDifferFromPlaceToPlace) {
    struct Place {
        Stream stream;
        std::uint16_t draw;
    };
    std::vector<Place> places;
    // 3 seeds, 40 trials, 20 parts and 4 draws make 9600 places. The small neighbouring values
    // would show fields that overlap in the counter.
    for (std::uint64_t seed = 0; seed < 3; ++seed)
        for (std::uint32_t trial = 0; trial < 40; ++trial)
            for (std::uint16_t part = 0; part < 20; ++part)
                for (std::uint16_t draw = 0; draw < 4; ++draw) places.push_back({{seed, trial, part}, draw});
    std::vector<std::uint64_t> forward;
    for (const Place& p : places) forward.push_back(random_word(p.stream, p.draw));
    // Drawn in the other order, each place gives its word again: nothing carries over from a draw to the next.
    for (std::size_t i = places.size(); i-- > 0;) ASSERT_EQ(random_word(places[i].stream, places[i].draw), forward[i]);
    // The set drops duplicates, so its size equals the number of places only if no two places
    // share a word.
    EXPECT_EQ(std::set<std::uint64_t>(forward.begin(), forward.end()).size(), places.size());
}

// The expected values follow from counting the top 53 bits in steps of 2^-52 up from -1. All ones
// give (2^53 - 1) * 2^-52 - 1 = 1 - 2^-52, so 1 itself is not reached, and the top bit alone gives
// 2^52 steps, which is 0.
TEST(Random, UniformNumbersSpanMinusOneToOneExclusive) {
    EXPECT_EQ(uniform_of(0), -1.0);
    EXPECT_EQ(uniform_of(~std::uint64_t{0}), 1.0 - 0x1p-52);
    EXPECT_EQ(uniform_of(std::uint64_t{1} << 63), 0.0);
    EXPECT_EQ(uniform_of(std::uint64_t{1} << 11), -1.0 + 0x1p-52);  // the lowest 11 bits are not used
    EXPECT_EQ(uniform_of(0x7FF), -1.0);
}

// Mean and moments of a sample, within a number of standard errors.
struct Moments {
    // sum[k] holds the sum of the k-th powers, so mean(k) takes k from 0 to 4 and needs at least
    // one number added.
    double n = 0, sum[5] = {};

    void add(double x) {
        n += 1;
        // The power starts at 1 and grows by a factor x after each addition: x = 2 adds 1, 2, 4, 8
        // and 16.
        double power = 1;
        for (double& s : sum) {
            s += power;
            power *= x;
        }
    }
    double mean(int k) const { return sum[k] / n; }
};

// The seeds are fixed, so a check gives the same result on each run. The width matters when the
// generator or a seed changes: a sound one then misses a given check less than once in a million.
constexpr double standard_errors = 5;

// The variance is that of a single sample, and the division by n turns it into that of the mean.
// For the uniform mean, with variance 1/3 and n = 4,000,000, the margin is 5 * 0.00029, about
// 0.0014.
void expect_within(double value, double expected, double variance, double n, const char* what) {
    EXPECT_NEAR(value, expected, standard_errors * std::sqrt(variance / n)) << what;
}

TEST(Random, UniformDrawsHaveTheUniformDistributionsMoments) {
    Moments m;
    double below_half = 0;
    for (std::uint32_t trial = 0; trial < 200000; ++trial)
        for (std::uint16_t part = 0; part < 20; ++part) {
            // Each number is draw 0 of a stream of its own, so the moments test the spread across
            // trials and parts, not along the draws of one part.
            const double u = uniform_of(random_word(Stream{1, trial, part}, 0));
            ASSERT_TRUE(u >= -1 && u < 1) << u;
            m.add(u);
            below_half += u < -0.5 ? 1 : 0;
        }
    // E u = 0, E u^2 = 1/3, E u^4 = 1/5.
    expect_within(m.mean(1), 0, 1.0 / 3, m.n, "mean");
    // The sample here is u^2, whose variance is E u^4 - (E u^2)^2.
    expect_within(m.mean(2), 1.0 / 3, 1.0 / 5 - 1.0 / 9, m.n, "variance");
    // A share is the mean of zeros and ones, with variance p(1 - p). Here p is 1/4, as the range
    // below -1/2 is a quarter of the whole.
    expect_within(below_half / m.n, 0.25, 0.25 * 0.75, m.n, "share below -1/2");
}

TEST(Random, NormalDrawsHaveTheNormalDistributionsMomentsAndTails) {
    Moments m;
    // Indexed by k itself: beyond[k] counts the draws further than k from zero.
    double beyond[4] = {};
    for (std::uint32_t trial = 0; trial < 100000; ++trial)
        for (std::uint16_t part = 0; part < 20; ++part) {
            const double g = standard_normal(Stream{7, trial, part});
            m.add(g);
            for (int k = 1; k <= 3; ++k) beyond[k] += std::abs(g) > k ? 1 : 0;
        }
    // E g = 0, E g^2 = 1, E g^3 = 0, E g^4 = 3, E g^6 = 15, E g^8 = 105.
    expect_within(m.mean(1), 0, 1, m.n, "mean");
    // The variance of g^k is E g^2k - (E g^k)^2, which gives 3 - 1 here, 15 - 0 for the cube and
    // 105 - 9 for the fourth power.
    expect_within(m.mean(2), 1, 2, m.n, "variance");
    expect_within(m.mean(3), 0, 15, m.n, "third moment");
    expect_within(m.mean(4), 3, 105 - 9, m.n, "fourth moment");
    for (int k = 1; k <= 3; ++k) {
        // The chance that a normal number lies more than k from zero on either side: about 0.317,
        // 0.0455 and 0.0027.
        const double p = std::erfc(k / std::numbers::sqrt2);
        expect_within(beyond[k] / m.n, p, p * (1 - p), m.n, "tail share");
    }
}

TEST(Random, ANormalDrawTakesTheNextPairOfItsPartWhenAPairFallsOutside) {
    int rejected = 0;
    for (std::uint16_t part = 0; part < 200; ++part) {
        const Stream stream{3, 11, part};
        // Gives u and the squared radius s of the pair at draw and draw + 1. A pair such as (0.8,
        // 0.7) has s = 1.13, lies outside the unit circle and sends the loop below on to draws 2
        // and 3.
        const auto pair_at = [&](int draw) {
            const double u = uniform_of(random_word(stream, static_cast<std::uint16_t>(draw)));
            const double v = uniform_of(random_word(stream, static_cast<std::uint16_t>(draw + 1)));
            return std::pair{u, u * u + v * v};
        };
        int draw = 0;
        while (pair_at(draw).second >= 1) draw += 2;
        rejected += draw > 0 ? 1 : 0;
        const auto [u, s] = pair_at(draw);
        EXPECT_NEAR(standard_normal(stream), u * std::sqrt(-2 * std::log(s) / s), 1e-14) << "part " << part;
    }
    // A pair falls outside with chance 1 - pi/4, so about 43 of 200 parts are expected. The bound
    // makes sure that the retries were really exercised.
    EXPECT_GT(rejected, 20);  // about 21 % of the parts
}

TEST(Random, APartsFactorIsWithinItsTolerance) {
    for (std::uint16_t part = 0; part < 1000; ++part) {
        const Stream stream{5, 2, part};
        const double u = part_factor(Distribution::uniform, 0.05, stream);
        EXPECT_TRUE(u >= 0.95 && u < 1.05) << u;
        EXPECT_EQ(u, 1 + 0.05 * uniform_of(random_word(stream, 0)));
        // The standard deviation is a third of the tolerance, 0.06 / 3 = 0.02. The equality leaves
        // no room for clipping, so a normal factor may lie beyond the tolerance, as about 0.27 %
        // do.
        EXPECT_EQ(part_factor(Distribution::normal, 0.06, stream), 1 + 0.02 * standard_normal(stream));
        EXPECT_EQ(part_factor(Distribution::uniform, 0, stream), 1.0);
        EXPECT_EQ(part_factor(Distribution::normal, 0, stream), 1.0);
    }
}

// The distance in units in the last place between two doubles.
std::int64_t ulps(double a, double b) {
    // Maps the bits to integers that rise with the value. A negative double's bits are the minimum
    // plus its magnitude, so the subtraction gives minus the magnitude. Both zeros become 0, and
    // the smallest subnormals of either sign become 1 and -1, two apart.
    const auto ordered = [](double x) {
        const auto bits = std::bit_cast<std::int64_t>(x);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// Positive doubles from every binade, subnormals included, with mantissas
// at the edges of the reduction; next to one, where the logarithm is small;
// random ones; and random numbers in (0, 1), as the polar method takes them.
std::vector<double> logarithm_arguments() {
    std::vector<double> xs;
    for (int e = -1074; e <= 1023; ++e)
        for (double m : {1.0, 1.0 + 0x1p-52, std::numbers::sqrt2, 1.5, 2.0 - 0x1p-52}) xs.push_back(std::ldexp(m, e));
    for (int k = -2000; k <= 2000; ++k)
        if (k != 0) xs.push_back(1.0 + k * 0x1p-52);
    for (int k = 1; k < 1000; ++k) xs.push_back(1.0 + k * 1e-4), xs.push_back(1.0 - k * 1e-4);
    for (std::uint32_t i = 0; i < 400000; ++i) {
        // The shift clears the sign bit, so the pattern is never a negative number. Random
        // patterns spread over the exponents, where random values would crowd into the top few
        // binades.
        const std::uint64_t bits = random_word(Stream{9, i, 0}, 0) >> 1;
        // An exponent field of 0x7FF means infinity or NaN, which SpecialValues covers.
        if (bits != 0 && (bits >> 52) != 0x7FF) xs.push_back(std::bit_cast<double>(bits));
        xs.push_back(std::abs(uniform_of(random_word(Stream{9, i, 1}, 0))));
    }
    // uniform_of can give exactly 0, where the logarithm is infinite and a distance in ulps means
    // nothing.
    std::erase(xs, 0.0);
    return xs;
}

// Two ulps leave room for the library's own rounding error beside that of natural_log, which the
// next test holds to one.
TEST(Logarithm, IsWithinTwoUlpsOfTheLibrarys) {
    for (double x : logarithm_arguments())
        ASSERT_LE(ulps(natural_log(x), std::log(x)), 2)
            << "x = " << std::hexfloat << x << ": " << natural_log(x) << " against " << std::log(x);
}

TEST(Logarithm, IsWithinAnUlpOfTheTrueValue) {
    // With 64 digits the reference has 11 bits more than a double, so its own error hardly counts
    // against one ulp.
    if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "long double is no wider than double here";
    for (double x : logarithm_arguments()) {
        const double mine = natural_log(x);
        const long double truth = std::log(static_cast<long double>(x));
        // The gap from the result to the next double away from zero; the absolute value makes it
        // so for negative logarithms too.
        const double ulp = std::nextafter(std::abs(mine), std::numeric_limits<double>::infinity()) - std::abs(mine);
        ASSERT_LE(std::abs(static_cast<long double>(mine) - truth), ulp) << "x = " << std::hexfloat << x;
    }
}

TEST(Logarithm, SpecialValues) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(natural_log(1), 0.0);
    EXPECT_EQ(natural_log(0), -infinity);
    EXPECT_EQ(natural_log(-0.0), -infinity);
    EXPECT_EQ(natural_log(infinity), infinity);
    EXPECT_TRUE(std::isnan(natural_log(-1)));
    EXPECT_TRUE(std::isnan(natural_log(-infinity)));
    EXPECT_TRUE(std::isnan(natural_log(std::numeric_limits<double>::quiet_NaN())));
    const double smallest = std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(natural_log(smallest), std::log(smallest));
    EXPECT_NEAR(decibels(2), 10 * std::log10(2.0), 1e-15);
    EXPECT_EQ(decibels(1), 0.0);
}

}  // namespace
