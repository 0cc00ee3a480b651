// The Monte Carlo with a real op-amp as a whole: builds with exact parts
// give the built design's own figures with the op-amp; the shares of
// builds that meet the limits are those of the builds measured the long
// way on the circuit; the same bits on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "builds.h"
#include "circuit_measured.h"
#include "tolerances/draw.h"
#include "tolerances/montecarlo.h"

namespace {

using namespace quelvane;

// Runs each case's design through the Monte Carlo and the frequency band, and compares the results
// with figures worked out separately from the circuit. In each test exact_of gives the reference
// design, a copy of it takes the case's op-amp, and both go to run_monte_carlo, while band_of
// needs only the copy. The first test removes the tolerances so that one answer is expected, the
// second redraws the same builds one by one and counts them itself, and the third changes only the
// thread count between runs.
struct Case {
    int family;
    Kind kind;
    int order;
    OpAmp opamp;
};

// Without and with an output resistance, two- and three-pole sections.
constexpr Case cases[] = {
    {0, Kind::lowpass, 6, {1e6, 100, 0, 8e-12}},
    {3, Kind::highpass, 5, {300e3, 90, 0, 0}},
    {4, Kind::lowpass, 7, {500e3, 100, 150, 8e-12}},
    {1, Kind::highpass, 4, {2e6, 100, 75, 8e-12}},
};

// The reference of a case. The tests set the op-amp on a copy and never on this design, since the
// changes and shifts are measured against it.
Design exact_of(const Case& c) {
    return test::exact_design(c.family, c.kind, c.order, 1000, c.kind == Kind::lowpass ? 10e3 : 4.7e-9);
}

std::string name_of(const Case& c) {
    return "family " + std::to_string(c.family) + " order " + std::to_string(c.order) +
           (c.kind == Kind::lowpass ? " low-pass" : " high-pass") + " Rout " + std::to_string(c.opamp.output_resistance_ohm);
}

// The outer percentiles must equal the median exactly, as identical builds leave no spread; only
// the median is then held to the wanted value within a tolerance.
void expect_all(const Percentiles& p, double want, double within, const std::string& what) {
    EXPECT_EQ(p.p5, p.p50) << what;
    EXPECT_EQ(p.p95, p.p50) << what;
    EXPECT_NEAR(p.p50, want, within) << what;
}

TEST(OpAmpTrials, ExactPartsGiveTheBuiltDesignsFiguresWithItsOpAmp) {
    for (const Case& c : cases) {
        const Design exact = exact_of(c);
        Design built = exact;
        built.opamp = c.opamp;
        Trials trials;
        trials.count = 50;
        // With both tolerances zero every draw is the built design itself, so all 50 builds must
        // agree.
        trials.resistor_tolerance = trials.capacitor_tolerance = 0;
        const MonteCarlo mc = run_monte_carlo(exact, built, trials, {});
        const Measured want = test::circuit_measured(exact, built);
        const std::string name = name_of(c);
        for (int s = 0; s < exact.count; ++s) {
            const Figures ideal = figures_of(exact.sections[s]);
            // Changes are fractions of the ideal figure: 990 Hz measured against 1000 Hz ideal is
            // -0.01.
            const double f0 = want.sections[s].f0_hz / ideal.f0_hz - 1, q = want.sections[s].q / ideal.q - 1;
            // Not lost in the arithmetic: the op-amp's own.
            ASSERT_GT(std::abs(q), 1e-6) << name;
            // The tolerance is ten thousand times smaller than the least change in Q accepted
            // above, so a run that left the op-amp out would fail on Q.
            expect_all(mc.f0_change[s], f0, 1e-10, name + " f0 " + std::to_string(s + 1));
            expect_all(mc.q_change[s], q, 1e-10, name + " Q " + std::to_string(s + 1));
        }
        expect_all(mc.cutoff_shift, *want.deviation.cutoff_shift, 1e-10, name + " cutoff");
        expect_all(mc.f3db_shift, *want.deviation.f3db_shift, 1e-10, name + " -3 dB");
        expect_all(mc.passband_db, want.deviation.pass_band_db, 1e-9, name + " pass band");
        const std::vector<double> hz = sweep_of(1000, 10);
        const Band band = band_of(built, trials, hz);
        const Circuit circuit = circuit_of(built);
        for (std::size_t k = 0; k < hz.size(); ++k) {
            const Response r = response_at(circuit, hz[k], false);
            // The 1 keeps the tolerance from vanishing near 0 dB, and the second term widens it
            // for deep attenuation: at -60 dB it is 6.1e-9. Delays are small numbers of seconds,
            // so theirs is purely relative.
            expect_all(band.magnitude_db[k], r.magnitude_db, 1e-10 * (1 + std::abs(r.magnitude_db)), name + " band");
            expect_all(band.group_delay_s[k], r.group_delay_s, 1e-9 * std::abs(r.group_delay_s), name + " delay");
        }
    }
}

// Limits that cut the builds: the stop band's share, the pass band's and
// the yield count the same builds as the circuit's own figures do.
TEST(OpAmpTrials, TheSharesAreThoseOfTheCircuitsBuilds) {
    for (const Case& c : cases) {
        const Design exact = exact_of(c);
        Design built = exact;
        built.opamp = c.opamp;
        Trials trials;
        trials.count = 400;
        trials.seed = 5;
        const bool low = c.kind == Kind::lowpass;
        const double stop_hz = low ? 2500 : 400;
        std::vector<double> attenuation, pass_band;
        for (long i = 0; i < trials.count; ++i) {
            // Build i is drawn from the same design, seed and trials that run_monte_carlo gets
            // below, so both sides judge the same 400 builds.
            const Design d = drawn(built, trials, static_cast<std::size_t>(i));
            attenuation.push_back(test::circuit_attenuation_db(d, stop_hz));
            pass_band.push_back(test::circuit_measured(exact, d).deviation.pass_band_db);
        }
        // Limits among the builds, halfway between two of them.
        const auto between = [](std::vector<double> v, std::size_t i) {
            std::sort(v.begin(), v.end());
            return (v[i - 1] + v[i]) / 2;
        };
        // If the neighbours differ, 130 builds fall short of the stop-band limit and 270 meet it,
        // while 250 keep the pass band. Halfway between two builds, a tiny rounding difference
        // moves none across.
        const Limits limits{{true, stop_hz, between(attenuation, 130)}, between(pass_band, 250), {}};
        long stop = 0, pass = 0, both = 0;
        for (std::size_t i = 0; i < attenuation.size(); ++i) {
            const bool s = attenuation[i] >= limits.stopband.db, p = pass_band[i] <= limits.passband_db;
            stop += s, pass += p, both += s && p;
        }
        // Makes the comparison telling: each limit rejects some builds, the two counts differ so
        // that swapped shares would show, and the yield equals neither of them.
        ASSERT_TRUE(0 < both && both < std::min(stop, pass) && stop != pass && std::max(stop, pass) < trials.count)
            << name_of(c);
        const MonteCarlo mc = run_monte_carlo(exact, built, trials, limits);
        // Turns a share back into a whole count, rounding away the error of the division: 0.675 of
        // 400 is 270.
        const auto count = [&](double share) { return std::lround(share * static_cast<double>(trials.count)); };
        EXPECT_EQ(count(mc.stopband_share), stop) << name_of(c);
        EXPECT_EQ(count(mc.passband_share), pass) << name_of(c);
        EXPECT_EQ(count(mc.yield), both) << name_of(c);
    }
}

// Stricter than ==, which takes 0.0 and -0.0 as equal, and unlike it true for a NaN with the same
// bits.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool same_bits(const Percentiles& a, const Percentiles& b) {
    return same_bits(a.p5, b.p5) && same_bits(a.p50, b.p50) && same_bits(a.p95, b.p95);
}

// Only the first sections entries are compared, so the caller passes the design's own section
// count.
bool same_bits(const MonteCarlo& a, const MonteCarlo& b, int sections) {
    for (int s = 0; s < sections; ++s)
        if (!same_bits(a.f0_change[s], b.f0_change[s]) || !same_bits(a.q_change[s], b.q_change[s])) return false;
    return same_bits(a.cutoff_shift, b.cutoff_shift) && same_bits(a.f3db_shift, b.f3db_shift) &&
           same_bits(a.passband_db, b.passband_db) && a.yield == b.yield;
}

TEST(OpAmpTrials, TheSameBitsOnAnyNumberOfThreads) {
    for (const Case& c : cases) {
        const Design exact = exact_of(c);
        Design built = exact;
        built.opamp = c.opamp;
        Trials trials;
        // 3000 builds split evenly among 3 threads but not among 16, so uneven shares of work are
        // covered too.
        trials.count = 3000;
        trials.threads = 1;
        const Limits limits{{true, 2000, 30}, 0.5, {}};
        const std::vector<double> hz = sweep_of(1000, 5);
        // The single-threaded results are taken before the loop changes trials.threads, the one
        // setting that differs between the runs.
        const MonteCarlo alone = run_monte_carlo(exact, built, trials, limits);
        const Band band = band_of(built, trials, hz);
        for (int threads : {3, 16}) {
            trials.threads = threads;
            EXPECT_TRUE(same_bits(run_monte_carlo(exact, built, trials, limits), alone, exact.count)) << name_of(c);
            const Band other = band_of(built, trials, hz);
            for (std::size_t k = 0; k < hz.size(); ++k) {
                EXPECT_TRUE(same_bits(other.magnitude_db[k], band.magnitude_db[k])) << name_of(c);
                EXPECT_TRUE(same_bits(other.group_delay_s[k], band.group_delay_s[k])) << name_of(c);
            }
        }
    }
}

}  // namespace
