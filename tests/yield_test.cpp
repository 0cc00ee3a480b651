// The Monte Carlo's yield and its shares of builds that meet the stop band
// and the pass band, against the same builds drawn and analysed here on
// their own (shares.h): a build counted wrongly changes a count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "builds.h"
#include "parts/series.h"
#include "shares.h"
#include "tolerances/montecarlo.h"

namespace {

using namespace quelvane;

test::DesignCircuit circuit_of(const Design& d) {
    test::DesignCircuit c;
    c.lowpass = d.kind == Kind::lowpass;
    c.cutoff_hz = d.cutoff_hz;
    for (int s = 0; s < d.count; ++s) {
        const Section& section = d.sections[s];
        test::SectionCircuit circuit;
        circuit.lowpass = c.lowpass;
        circuit.order = section.order;
        for (int i = 0; i < section.order; ++i) {
            circuit.series[i] = section.series[i].value;
            circuit.elements[i] = section.computed[i].value;
        }
        c.sections.push_back(circuit);
    }
    return c;
}

long count_of(double share, long trials) { return std::lround(share * static_cast<double>(trials)); }

// Each case's limits cut its builds in three: some meet both, some one
// alone, some neither, so that the yield, the stop band's share and the
// pass band's all differ.
struct Case {
    int family;  // as the table's index: 0 Butterworth, 1 Bessel, 3 Chebyshev 0.5 dB, 4 Chebyshev 1 dB
    Kind kind;
    int order;
    double cutoff_hz, equal;
    Series series;
    double stop_hz, stop_db, passband_db;
    double resistor_tolerance, capacitor_tolerance;
    std::uint64_t seed;
};

TEST(Yield, IsTheShareOfBuildsThatMeetBothLimits) {
    constexpr long trials = 2000;
    const Case cases[] = {
        {0, Kind::lowpass, 5, 1000, 10e3, Series::none, 2500, 39.5, 0.3, 0.01, 0.05, 1},
        {3, Kind::lowpass, 6, 1000, 10e3, Series::e12, 2000, 53.5, 2.0, 0.01, 0.05, 7},
        {1, Kind::highpass, 7, 1000, 10e-9, Series::none, 100, 39, 0.026, 0.01, 0.05, 3},
        {4, Kind::highpass, 4, 2000, 4.7e-9, Series::e24, 1000, 32, 1.1, 0.02, 0.10, 11},
        {0, Kind::lowpass, 10, 1000, 10e3, Series::none, 1500, 35, 0.25, 0.005, 0.02, 5},
    };
    for (const Case& c : cases) {
        const std::string name = "family " + std::to_string(c.family) + " order " + std::to_string(c.order) +
                                 (c.kind == Kind::lowpass ? " low-pass" : " high-pass");
        const Design exact = test::exact_design(c.family, c.kind, c.order, c.cutoff_hz, c.equal);
        const Design built = c.series == Series::none ? exact : rounded_to(exact, c.series);
        const test::Met met = test::met_by_builds(circuit_of(exact), circuit_of(built),
                                                  {c.seed, c.resistor_tolerance, c.capacitor_tolerance}, trials,
                                                  c.stop_hz, c.stop_db, c.passband_db);
        // The case tells the three figures apart.
        ASSERT_LT(0, met.both) << name;
        ASSERT_LT(met.both, std::min(met.stop_band, met.pass_band)) << name;
        ASSERT_NE(met.stop_band, met.pass_band) << name;
        ASSERT_LT(std::max(met.stop_band, met.pass_band), trials) << name;

        Trials t;
        t.count = trials;
        t.seed = c.seed;
        t.resistor_tolerance = c.resistor_tolerance;
        t.capacitor_tolerance = c.capacitor_tolerance;
        const Limits limits{{true, c.stop_hz, c.stop_db}, c.passband_db, {}};
        const MonteCarlo mc = run_monte_carlo(exact, built, t, limits);
        EXPECT_EQ(count_of(mc.stopband_share, trials), met.stop_band) << name;
        EXPECT_EQ(count_of(mc.passband_share, trials), met.pass_band) << name;
        EXPECT_EQ(count_of(mc.yield, trials), met.both) << name;
    }
}

}  // namespace
