// The GBW a pass band needs, against the tests' own dense solve of the
// whole circuit in long double: within 0.1 dB at the GBW told, beyond at
// 0.97 of it; none only where even an unlimited GBW is beyond.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "opamp_designs.h"
#include "parts/compensate.h"
#include "parts/gbw.h"

namespace {

using namespace quelvane;

// The band the GBW is judged over, written here: a low-pass design's three
// decades up to its cutoff, 200 points a decade; a high-pass design's one
// decade up from its cutoff.
std::vector<double> band_of(const Design& d) {
    std::vector<double> hz;
    const bool low = d.kind == Kind::lowpass;
    const int count = low ? 601 : 201;
    for (int k = 0; k < count; ++k) hz.push_back(d.cutoff_hz * std::pow(10.0, low ? 3.0 * (k - 600) / 600 : k / 200.0));
    return hz;
}

std::vector<double> powers_of(const Design& d, const std::vector<double>& hz) {
    std::vector<double> out;
    for (double f : hz) out.push_back(test::dense_power(d, f));
    return out;
}

// Whether the design stays within 0.1 dB of the reference powers at every
// point (stopping at the first that is not).
bool within(const Design& d, const std::vector<double>& hz, const std::vector<double>& reference) {
    for (std::size_t k = 0; k < hz.size(); ++k)
        if (std::abs(10 * std::log10(test::dense_power(d, hz[k]) / reference[k])) > 0.1) return false;
    return true;
}

Design with_gbw(const Design& d, OpAmp opamp, double gbw_hz) {
    opamp.gbw_hz = gbw_hz;
    return test::with(d, opamp);
}

std::string text_of(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// A design of every family and order, both kinds, at a cutoff and element
// of the acceptance set that the order picks in turn.
std::vector<test::SetDesign> designs() {
    std::vector<test::SetDesign> out;
    for (Kind kind : {Kind::lowpass, Kind::highpass}) {
        const std::vector<test::SetDesign> all = test::acceptance_set(kind, true);
        for (std::size_t i = 0; i < all.size(); i += 3) out.push_back(all[i + static_cast<std::size_t>(all[i].order) % 3]);
    }
    return out;
}

// With the op-amp's other figures as given: 100 dB alone, and with 100 ohms
// and 5 pF.
TEST(GbwForPassband, IsTheLowestWithinATenthOfADecibelToThreePercent) {
    int none = 0, found = 0;
    for (const OpAmp& opamp : {OpAmp{0, 100, 0, 0}, OpAmp{0, 100, 100, 5e-12}})
        for (const test::SetDesign& k : designs()) {
            const Design d = k.exact();
            const std::vector<double> hz = band_of(d), reference = powers_of(d, hz);
            const std::optional<double> gbw = gbw_for_passband(d, opamp);
            const std::string what = k.name() + " Rout " + std::to_string(opamp.output_resistance_ohm);
            if (!gbw) {
                EXPECT_FALSE(within(with_gbw(d, opamp, 1e15), hz, reference)) << what;
                ++none;
                continue;
            }
            ++found;
            EXPECT_TRUE(within(with_gbw(d, opamp, *gbw), hz, reference)) << what << " at " << *gbw;
            EXPECT_FALSE(within(with_gbw(d, opamp, 0.97 * *gbw), hz, reference)) << what << " at 0.97 x " << *gbw;
        }
    RecordProperty("found", std::to_string(found));
    RecordProperty("none", std::to_string(none));
}

// The parts compensated for each GBW beside the exact design with an ideal
// op-amp.
TEST(GbwForPassbandCompensated, IsTheLowestWithinATenthOfADecibelToThreePercent) {
    const OpAmp opamp{0, 100, 100, 5e-12};
    int found = 0;
    double least_ratio = INFINITY;
    for (const test::SetDesign& k : designs()) {
        if (k.order % 3 != 0) continue;  // a third of them: each GBW tried is a compensation
        const Design d = k.exact();
        const std::vector<double> hz = band_of(d), reference = powers_of(d, hz);
        const std::optional<double> gbw = gbw_for_passband_compensated(d, opamp);
        if (!gbw) {
            const Compensated c = compensated(d, with_gbw(d, opamp, 1e15).opamp);
            EXPECT_TRUE(!c.compensated() || !within(c.design, hz, reference)) << k.name();
            continue;
        }
        ++found;
        const Compensated at = compensated(d, with_gbw(d, opamp, *gbw).opamp);
        ASSERT_TRUE(at.compensated()) << k.name();
        EXPECT_TRUE(within(at.design, hz, reference)) << k.name() << " at " << *gbw;
        const Compensated below = compensated(d, with_gbw(d, opamp, 0.97 * *gbw).opamp);
        EXPECT_TRUE(!below.compensated() || !within(below.design, hz, reference)) << k.name() << " at 0.97 x " << *gbw;
        // What compensation saves: the built parts need more.
        if (const std::optional<double> built = gbw_for_passband(d, opamp)) least_ratio = std::min(least_ratio, *built / *gbw);
    }
    RecordProperty("found", std::to_string(found));
    RecordProperty("least_saving", text_of(least_ratio));
}

// The least GBW is the edge between two plain regions: below it no
// compensation keeps the band, above it every one does. A search that
// loses the poles' root on the way finds failures where there are none and
// tells too high a figure (a Bessel 10 once said 14.1 kHz, yet compensated
// at 12.7 kHz and not at 13.5 kHz).
TEST(GbwForPassbandCompensated, IsTheEdgeBetweenNoneAndEvery) {
    const OpAmp opamp{0, 100, 0, 0};
    const test::SetDesign cases[] = {
        {Family::bessel, Kind::lowpass, 10, 1e3f, 10e3f},
        {Family::bessel, Kind::lowpass, 14, 10e3f, 10e3f},
        {Family::chebyshev_1_db, Kind::lowpass, 8, 10e3f, 10e3f},
        {Family::butterworth, Kind::highpass, 7, 10e3f, 10e-9f},
    };
    for (const test::SetDesign& k : cases) {
        const Design d = k.exact();
        const std::vector<double> hz = band_of(d), reference = powers_of(d, hz);
        const std::optional<double> gbw = gbw_for_passband_compensated(d, opamp);
        ASSERT_TRUE(gbw) << k.name();
        for (double factor : {0.5, 0.7, 0.8, 0.87, 0.9, 0.93, 0.96, 0.98, 1.0, 1.02, 1.04, 1.07, 1.1, 1.15, 1.3, 1.6, 2.0, 4.0}) {
            const Compensated at = compensated(d, with_gbw(d, opamp, factor * *gbw).opamp);
            const bool kept = at.compensated() && within(at.design, hz, reference);
            EXPECT_EQ(kept, factor >= 1) << k.name() << " at " << factor << " x " << *gbw;
        }
    }
}

}  // namespace
