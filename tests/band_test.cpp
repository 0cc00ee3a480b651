// The builds' band against each build's own response, worked out one at a
// time the long way (magnitude_db_at and response_at): the same bits, with
// the builds kept or drawn again, in one block of frequencies or many.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "builds.h"
#include "parts/series.h"
#include "tolerances/band.h"
#include "tolerances/draw.h"
#include "tolerances/measure.h"

namespace {

using namespace quelvane;

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

void expect_same(const Percentiles& band, const Percentiles& own, const std::string& name) {
    EXPECT_EQ(bits(band.p5), bits(own.p5)) << name << ": " << band.p5 << " against " << own.p5;
    EXPECT_EQ(bits(band.p50), bits(own.p50)) << name << ": " << band.p50 << " against " << own.p50;
    EXPECT_EQ(bits(band.p95), bits(own.p95)) << name << ": " << band.p95 << " against " << own.p95;
}

// The percentiles of every build's own figures, frequency by frequency.
Band long_way(const Design& built, const Trials& trials, const std::vector<double>& hz) {
    std::vector<Cascade> builds;
    for (long i = 0; i < trials.count; ++i) builds.push_back(cascade_of(drawn(built, trials, static_cast<std::size_t>(i))));
    Band band;
    for (const double f : hz) {
        std::vector<double> db, delay;
        for (const Cascade& b : builds) {
            db.push_back(magnitude_db_at(b, f));
            delay.push_back(response_at(b, f, false).group_delay_s);
        }
        band.magnitude_db.push_back(percentiles_of(db));
        band.group_delay_s.push_back(percentiles_of(delay));
    }
    return band;
}

struct Case {
    int family;
    Kind kind;
    int order;
    double cutoff_hz, equal;
    Series series;
    long trials;
    Distribution distribution;
};

// Both kinds, two- and three-pole sections, rounded parts, normal draws,
// and enough builds that the percentiles are selected from a sample.
TEST(Band, IsEachBuildsOwnResponseToTheBit) {
    const Case cases[] = {
        {0, Kind::lowpass, 5, 1000, 10e3, Series::none, 301, Distribution::uniform},
        {1, Kind::highpass, 7, 2200, 4.7e-9, Series::none, 200, Distribution::normal},
        {4, Kind::highpass, 4, 1000, 10e-9, Series::e24, 150, Distribution::uniform},
        {3, Kind::lowpass, 10, 1500, 10e3, Series::e12, 5000, Distribution::uniform},
    };
    for (const Case& c : cases) {
        const Design exact = test::exact_design(c.family, c.kind, c.order, c.cutoff_hz, c.equal);
        const Design built = c.series == Series::none ? exact : rounded_to(exact, c.series);
        Trials trials;
        trials.count = c.trials;
        trials.seed = 17;
        trials.distribution = c.distribution;
        trials.resistor_tolerance = 0.02;
        const std::vector<double> hz = sweep_of(c.cutoff_hz, c.trials > 1000 ? 2 : 12);
        const Band own = long_way(built, trials, hz);
        // The room of the program; so little that each thread works on one
        // frequency at a time; then so little that the builds are drawn
        // again for each block, of a few frequencies.
        const std::size_t few = static_cast<std::size_t>(5 * c.trials);
        for (const BandRoom room : {BandRoom{}, BandRoom{BandRoom{}.kept, 1, 0}, BandRoom{0, 0, few}}) {
            const std::string name = "family " + std::to_string(c.family) + " order " + std::to_string(c.order) +
                                     (c.kind == Kind::lowpass ? " low-pass" : " high-pass") +
                                     (room.kept == 0 ? ", drawn again" : "");
            const Band band = band_within(built, trials, hz, true, {}, room);
            ASSERT_EQ(band.magnitude_db.size(), hz.size()) << name;
            for (std::size_t k = 0; k < hz.size(); ++k) {
                expect_same(band.magnitude_db[k], own.magnitude_db[k], name + ", magnitude at " + std::to_string(hz[k]));
                expect_same(band.group_delay_s[k], own.group_delay_s[k], name + ", delay at " + std::to_string(hz[k]));
            }
            // Without the delay the magnitude stays, and the delay is left at zero.
            const Band magnitude = band_within(built, trials, hz, false, {}, room);
            for (std::size_t k = 0; k < hz.size(); ++k) {
                expect_same(magnitude.magnitude_db[k], own.magnitude_db[k], name + ", magnitude alone");
                expect_same(magnitude.group_delay_s[k], {}, name + ", no delay");
            }
        }
    }
}

TEST(Band, NoBuildsNoFigures) {
    const Design exact = test::exact_design(0, Kind::lowpass, 4, 1000, 10e3);
    Trials none;
    none.count = 0;
    const std::vector<double> hz{100, 1000};
    const Band band = band_of(exact, none, hz);
    ASSERT_EQ(band.magnitude_db.size(), 2u);
    for (const Percentiles& p : band.magnitude_db) EXPECT_TRUE(std::isnan(p.p5) && std::isnan(p.p50) && std::isnan(p.p95));
    for (const Percentiles& p : band.group_delay_s) EXPECT_TRUE(std::isnan(p.p50));
    EXPECT_TRUE(band_of(exact, none, {}).magnitude_db.empty());
}

}  // namespace
