// The parts chooser and the op-amp: a candidate section as the chooser
// measures it against the tests' own dense solve; parts chosen around
// compensated ones against ngspice; parts chosen with an ideal op-amp
// against the GBW the exact parts need.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/circuit.h"
#include "analysis/cutoff.h"
#include "opamp_designs.h"
#include "parts/choose.h"
#include "parts/choose_opamp.h"
#include "parts/compensate.h"
#include "parts/gbw.h"
#include "process.h"

namespace {

using namespace quelvane;

constexpr double two_pi = 2 * std::numbers::pi;

std::string text_of(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

OpAmp opamp_of(double gbw_hz) { return {gbw_hz, 100, 100, 5e-12}; }

Design alone(const Design& d, int s) {
    Design one = d;
    one.count = 1, one.order = d.sections[s].order;
    one.sections[0] = d.sections[s];
    return one;
}

// Sections with their parts moved off the exact ones, and op-amps from a
// slow to a fast one, an ideal one among them.
std::vector<Design> sections_to_measure() {
    std::vector<Design> out;
    const double factors[] = {1.3, 0.7, 2.1, 0.45, 1.8, 0.9};
    for (Kind kind : {Kind::lowpass, Kind::highpass})
        for (int order : {4, 5})
            for (const OpAmp& opamp : {OpAmp{}, OpAmp{1e4, 80, 150, 7e-12}, OpAmp{1e6, 100, 100, 5e-12}}) {
                Design d = *synthesized(Requirements{Family::chebyshev_1_db, kind, order, 1000, kind == Kind::lowpass ? 4.7e3f : 2.2e-9f});
                d.opamp = opamp;
                for (int s = 0; s < d.count; ++s)
                    for (int i = 0; i < d.sections[s].order; ++i) {
                        d.sections[s].series[i].value *= factors[i];
                        d.sections[s].computed[i].value *= factors[3 + i];
                    }
                out.push_back(d);
            }
    return out;
}

// The candidate's |H|^2 with the op-amp, driven from an ideal source: what
// the section alone is in the tests' own circuit.
TEST(ChooseWithOpAmp, ACandidateIsItsSectionsCircuitWithTheOpAmp) {
    double worst = 0;
    for (const Design& d : sections_to_measure())
        for (int s = 0; s < d.count; ++s) {
            const Section& section = d.sections[s];
            const double w = two_pi * section.scale_hz;
            const TransferFunction h = choosing::opamp_transfer(section.kind, section.order, values_of(section), w, d.opamp);
            for (double hz = 10; hz < 1e5; hz *= 1.17) {
                const double x2 = (hz / section.scale_hz) * (hz / section.scale_hz);
                const double got = choosing::power_of(h.numerator, x2) / choosing::power_of(h.denominator, x2);
                const double want = test::dense_power(alone(d, s), hz);
                ASSERT_NEAR(got / want, 1, 1e-9) << "section " << s + 1 << " at " << hz << " Hz, GBW " << d.opamp.gbw_hz;
                worst = std::max(worst, std::abs(got / want - 1));
            }
        }
    RecordProperty("worst", text_of(worst));
}

// Two sections driven one from the other are the two alone over
// |1 + Z_out Y_in|^2 (Thevenin): the ports the chooser weighs the loading
// with, against the tests' own circuit of the pair.
TEST(ChooseWithOpAmp, TheLoadingIsWhatThePortsOfTheTwoSectionsMake) {
    double most_loading = 0;
    for (const Design& d : sections_to_measure()) {
        if (d.opamp.ideal()) continue;
        Design pair = d;
        pair.count = 2, pair.order = d.sections[0].order + d.sections[1].order;
        const double w = two_pi * d.sections[0].scale_hz;
        const choosing::OpAmpTerms terms = choosing::terms_of(d.opamp);
        for (double hz = 10; hz < 1e5; hz *= 1.17) {
            const double x = hz / d.sections[0].scale_hz, x2 = x * x;
            const std::vector<int> at{0};
            Complex z, y, unused;
            choosing::ports_at(d.kind, d.sections[0].order, values_of(d.sections[0]), w, terms, &x, &x2, at, &z, {}, &unused);
            choosing::ports_at(d.kind, d.sections[1].order, values_of(d.sections[1]), w, terms, &x, &x2, {}, &unused, at, &y);
            const double got = test::dense_power(alone(d, 0), hz) * test::dense_power(alone(d, 1), hz) / choosing::loaded(z, y);
            ASSERT_NEAR(got / test::dense_power(pair, hz), 1, 1e-9) << "at " << hz << " Hz, GBW " << d.opamp.gbw_hz;
            most_loading = std::max(most_loading, std::abs(1 / choosing::loaded(z, y) - 1));
        }
    }
    // The loading is no rounding error.
    EXPECT_GT(most_loading, 1e-3);
}

// Whether every part comes from its series (as a float holds it) and lies
// within a factor of three of the part it was chosen around.
void expect_from_series_around(const Design& built, const Design& around, Series capacitors, Series resistors,
                               const std::string& what) {
    Part b[4 * most_sections], a[4 * most_sections];
    const int count = parts_of(built, b);
    ASSERT_EQ(parts_of(around, a), count) << what;
    for (int i = 0; i < count; ++i) {
        const std::string part = what + ", " + b[i].letter + std::to_string(b[i].number);
        EXPECT_LE(b[i].value, 3 * a[i].value) << part;
        EXPECT_GE(3 * b[i].value, a[i].value) << part;
        const Series series = b[i].resistor() ? resistors : capacitors;
        if (series == Series::none) continue;
        bool found = false;
        for (int step = step_at_or_below(b[i].value, series) - 1; step <= step_at_or_below(b[i].value, series) + 1; ++step)
            found = found || std::abs(series_step(series, step) / b[i].value - 1) < 1e-6;
        EXPECT_TRUE(found) << part << " = " << b[i].value;
    }
}

// Compensated at the design's largest per-section GBW with 100 dB, 100
// ohms and 5 pF, E12 capacitors and E96 resistors chosen around the
// compensated parts: the pass band in ngspice, the op-amp included, beside
// the exact design's with an ideal one.
TEST(ChooseWithOpAmp, CompensatedPartsKeepTheLowPassBandInNgspice) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    double worst = 0;
    for (const test::SetDesign& k : test::acceptance_set(Kind::lowpass, true)) {
        const Design exact = k.exact();
        const Compensated c = compensated(exact, opamp_of(test::largest_gbw_hz(exact)));
        ASSERT_TRUE(c.compensated()) << k.name();
        const ChosenParts chosen = choose_parts(exact, c.design, Series::e12, Series::e96);
        ASSERT_TRUE(chosen.chosen()) << k.name();
        expect_from_series_around(chosen.built, c.design, Series::e12, Series::e96, k.name());
        EXPECT_EQ(chosen.built.opamp.gbw_hz, c.design.opamp.gbw_hz) << k.name();
        const double apart = test::ngspice_apart_db(chosen.built, exact, exact.cutoff_hz / 1000, exact.cutoff_hz, 200);
        EXPECT_LE(apart, 0.1) << k.name();
        worst = std::max(worst, apart);
    }
    RecordProperty("worst_db", text_of(worst));
}

// The pass band as the program's circuit tells it, the op-amp included,
// beside the exact design's with an ideal one.
double pass_band_apart_db(const Design& built, const Design& exact) {
    double hz[pass_band_points];
    pass_band_hz(exact.cutoff_hz, exact.kind, hz);
    const Circuit b = circuit_of(built), e = circuit_of(exact);
    double most = 0;
    for (double f : hz) most = std::max(most, std::abs(10 * std::log10(power_at(b, f) / power_at(e, f))));
    return most;
}

// With one series around compensated parts the other kind is solved so
// that, with the op-amp, the cascade's figures are the exact design's.
TEST(ChooseWithOpAmp, WithOneSeriesAroundCompensatedPartsTheOtherKindIsCompensatedToo) {
    double worst = 0;
    for (const test::SetDesign& k : test::acceptance_set(Kind::lowpass, true)) {
        const Design exact = k.exact();
        const Compensated c = compensated(exact, opamp_of(test::largest_gbw_hz(exact)));
        for (const auto& [capacitors, resistors] : {std::pair{Series::e12, Series::none}, std::pair{Series::none, Series::e96}}) {
            const ChosenParts chosen = choose_parts(exact, c.design, capacitors, resistors);
            ASSERT_TRUE(chosen.chosen()) << k.name();
            expect_from_series_around(chosen.built, c.design, capacitors, resistors, k.name());
            const double apart = pass_band_apart_db(chosen.built, exact);
            EXPECT_LE(apart, 0.01) << k.name();
            worst = std::max(worst, apart);
        }
    }
    RecordProperty("worst_db", text_of(worst));
}

// With the exact design's op-amp and no compensation every candidate is
// measured with it: the parts chosen then keep the pass band, the op-amp
// included, no worse than those chosen with an ideal op-amp and built with
// the real one.
TEST(ChooseWithOpAmp, MeasuredWithTheOpAmpThePartsDoNoWorse) {
    int better = 0;
    for (const test::SetDesign& k : test::acceptance_set(Kind::lowpass, true)) {
        const Design exact = k.exact();
        const OpAmp opamp = opamp_of(test::largest_gbw_hz(exact));
        const ChosenParts aware = choose_parts(test::with(exact, opamp), Series::e12, Series::e96);
        ASSERT_TRUE(aware.chosen()) << k.name();
        EXPECT_EQ(aware.built.opamp.gbw_hz, opamp.gbw_hz);
        const Design plain = test::with(choose_parts(exact, Series::e12, Series::e96).built, opamp);
        const double with_opamp = pass_band_apart_db(aware.built, exact), without = pass_band_apart_db(plain, exact);
        EXPECT_LE(with_opamp, without + 1e-3) << k.name();
        better += with_opamp < without - 1e-3;
    }
    RecordProperty("better", std::to_string(better));
}

struct Goal {
    Series capacitors, resistors;
    double db;
    const char* name;
};

// Designs of the set for which the chooser finds no parts within the goal
// that need at most twice the exact parts' GBW: high-Q high-pass sections
// whose parts, but for the exact equal capacitors, let 100 dB alone take
// most of the 0.1 dB.
bool known_beyond(const test::SetDesign& k, const Goal& g) {
    const int p = table_row(k.family).value_or(-1);
    const bool high = k.kind == Kind::highpass;
    if (g.resistors == Series::e96 && g.capacitors == Series::e12)
        return high && ((p == 4 && k.order == 10 && k.cutoff_hz > 500) || (p == 5 && k.order == 9));
    if (g.resistors == Series::e24)
        return high && p == 5 && ((k.order == 8 && k.cutoff_hz == 1000) || (k.order == 9 && k.cutoff_hz > 500));
    return false;
}

// Without an op-amp, of the choices within 0.01 dB of the best the chooser
// takes the one whose pass band needs the least GBW: every design's parts
// need at most twice what the exact parts need, the goals of the parts
// holding, but for those named above.
TEST(ChooseWithoutOpAmp, ThePartsNeedAtMostTwiceTheExactPartsGbw) {
    const Goal goals[] = {{Series::e12, Series::e96, 0.1, "E12+E96"}, {Series::e12, Series::e24, 0.5, "E12+E24"},
                          {Series::e6, Series::e96, 1.0, "E6+E96"}};
    for (const Goal& g : goals) {
        double worst = 0;
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (const test::SetDesign& k : test::acceptance_set(kind, true)) {
                const Design exact = k.exact();
                const ChosenParts chosen = choose_parts(exact, g.capacitors, g.resistors);
                ASSERT_TRUE(chosen.chosen()) << k.name();
                EXPECT_LE(deviation_of(chosen.built, exact).pass_band_db, g.db) << k.name() << " " << g.name;
                const std::optional<double> need = gbw_for_passband(exact), built = gbw_for_passband(chosen.built);
                if (!need) continue;
                const double ratio = built ? *built / *need : INFINITY;
                if (known_beyond(k, g)) {
                    EXPECT_GT(ratio, 2) << k.name() << " " << g.name << ": now within";
                    continue;
                }
                EXPECT_LE(ratio, 2) << k.name() << " " << g.name;
                worst = std::max(worst, ratio);
            }
        RecordProperty(std::string(g.name) + " worst ratio", text_of(worst));
    }
}

// --bessel --lowpass -n 5 -f 20k -R 10k --cutoff-at=3db with E12 and E96:
// the parts that keep the pass band best needed 81.7 MHz at their most
// demanding section where the exact parts need 14.3 MHz.
TEST(ChooseWithoutOpAmp, TheFifthOrderBesselNeedsNoMoreThanItsExactParts) {
    Requirements asked{Family::bessel, Kind::lowpass, 5, 20000, 10e3f};
    asked.cutoff_at = CutoffAt::minus_3db;
    const Design exact = *synthesized(*placed(asked, *normalized_row(asked)));
    const ChosenParts chosen = choose_parts(exact, Series::e12, Series::e96);
    ASSERT_TRUE(chosen.chosen());
    const Analysis a = analysed(chosen.built, &exact, {.sections = true, .filter = true});
    const Analysis e = analysed(exact, nullptr, {.sections = true});
    EXPECT_NEAR(e.largest_gbw_hz, 14.3e6, 0.05e6);
    EXPECT_LE(a.largest_gbw_hz, e.largest_gbw_hz);
    EXPECT_LE(a.deviation.pass_band_db, 0.01);
    EXPECT_LE(*gbw_for_passband(chosen.built), *gbw_for_passband(exact));
    RecordProperty("largest_gbw_hz", text_of(a.largest_gbw_hz));
}

TEST(ChooseWithOpAmp, TheSameDesignGivesTheSameParts) {
    const Design exact = *synthesized(Requirements{Family::chebyshev_1_db, Kind::lowpass, 9, 1000, 10e3f});
    const Design around = compensated(exact, opamp_of(1e6)).design;
    const ChosenParts a = choose_parts(exact, around, Series::e12, Series::e96);
    const ChosenParts b = choose_parts(Design(exact), Design(around), Series::e12, Series::e96);
    Part pa[4 * most_sections], pb[4 * most_sections];
    const int count = parts_of(a.built, pa);
    ASSERT_EQ(parts_of(b.built, pb), count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(pa[i].value, pb[i].value);
}

}  // namespace
