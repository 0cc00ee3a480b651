// Parts compensated for a real op-amp against the circuit itself: the whole
// circuit's natural frequencies (the tests' own state equations, every
// op-amp's internal node among them) hold the exact design's poles, the
// pass band in ngspice is the exact design's, and a section that cannot be
// compensated is one whose parts cannot reach its figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/circuit.h"
#include "filter_circuit.h"
#include "netlist.h"
#include "opamp_designs.h"
#include "parts/compensate.h"
#include "process.h"

namespace {

using namespace quelvane;

OpAmp opamp_of(double gbw_hz) { return {gbw_hz, 100, 100, 5e-12}; }

std::string text_of(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// Every low-pass design at its largest per-section GBW: the compensated
// circuit's natural frequencies include every pole of the exact design.
TEST(Compensate, TheWholeLowPassCircuitHasTheExactPoles) {
    double worst = 0;
    for (const test::SetDesign& k : test::acceptance_set(Kind::lowpass, false)) {
        const Design exact = k.exact();
        const Compensated c = compensated(exact, opamp_of(test::largest_gbw_hz(exact)));
        ASSERT_TRUE(c.compensated()) << k.name() << " section " << c.failed_section;
        const double apart = test::farthest_pole(c.design, test::exact_poles(exact));
        EXPECT_LT(apart, 1e-7) << k.name();
        worst = std::max(worst, apart);
    }
    RecordProperty("worst", text_of(worst));
}

// The pass band in ngspice, three decades up to the cutoff, beside the
// exact design's with an ideal op-amp, also in ngspice.
TEST(Compensate, TheLowPassBandIsTheExactDesignsInNgspice) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    double worst = 0, uncompensated = 0;
    for (const test::SetDesign& k : test::acceptance_set(Kind::lowpass, true)) {
        const Design exact = k.exact();
        const OpAmp opamp = opamp_of(test::largest_gbw_hz(exact));
        const Compensated c = compensated(exact, opamp);
        ASSERT_TRUE(c.compensated()) << k.name();
        const double fc = exact.cutoff_hz;
        const double apart = test::ngspice_apart_db(c.design, exact, fc / 1000, fc, 200);
        EXPECT_LE(apart, 0.01) << k.name();
        worst = std::max(worst, apart);
        if (k.order == 10) uncompensated = std::max(uncompensated, test::ngspice_apart_db(test::with(exact, opamp), exact, fc / 1000, fc, 200));
    }
    // Without compensation the same op-amp takes far more.
    EXPECT_GT(uncompensated, 0.1);
    RecordProperty("worst_db", text_of(worst));
    RecordProperty("uncompensated_order_10_db", text_of(uncompensated));
}

// A two-pole high-pass section's Q as far as its resistors take it with
// its capacitors as they are, across the input capacitance, at an
// unlimited GBW: the ratio of its resistors scanned (f0 follows it), each
// Q from the section's own circuit's natural frequencies.
double highest_reachable_q(const Section& s, const OpAmp& opamp) {
    double most = 0;
    for (double ratio = 1e-3; ratio < 1e5; ratio *= 1.05) {
        test::FilterCircuit f;
        test::SectionCircuit c{false, 2};
        c.series[0] = s.series[0].value, c.series[1] = s.series[1].value;
        c.elements[0] = s.computed[0].value / std::sqrt(ratio);
        c.elements[1] = s.computed[1].value * std::sqrt(ratio);
        f.sections.push_back(c);
        f.opamp = {1e12, std::pow(10.0, opamp.gain_db / 20), opamp.output_resistance_ohm, opamp.input_capacitance_f};
        // The pair: the two natural frequencies nearest to zero.
        std::vector<std::complex<long double>> all = test::filter_poles(f);
        std::sort(all.begin(), all.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); });
        const std::complex<long double> product = all[0] * all[1], sum = all[0] + all[1];
        most = std::max(most, static_cast<double>(std::sqrt(std::abs(product)) / -sum.real()));
    }
    return most;
}

// Every high-pass design at a GBW of 300 times its cutoff: compensated, its
// circuit has the exact poles to 0.01 %; where it is not, the section named
// is one that cannot be, and the lowest GBW told is where it can.
TEST(Compensate, AHighPassDesignHasTheExactPolesOrNamesTheSectionThatCannot) {
    double worst = 0;
    int failed = 0, reached_at_none = 0;
    for (const test::SetDesign& k : test::acceptance_set(Kind::highpass, false)) {
        const Design exact = k.exact();
        const OpAmp opamp = opamp_of(300 * exact.cutoff_hz);
        const Compensated c = compensated(exact, opamp);
        if (c.compensated()) {
            const double apart = test::farthest_pole(c.design, test::exact_poles(exact));
            EXPECT_LT(apart, 1e-4) << k.name();
            worst = std::max(worst, apart);
            continue;
        }
        ++failed;
        ASSERT_GE(c.failed_section, 1) << k.name();
        ASSERT_LE(c.failed_section, exact.count) << k.name();
        const Section& s = exact.sections[c.failed_section - 1];
        if (c.lowest_gbw_hz) {
            EXPECT_GT(*c.lowest_gbw_hz, opamp.gbw_hz) << k.name();
            EXPECT_TRUE(compensated(exact, opamp_of(*c.lowest_gbw_hz)).compensated()) << k.name();
            EXPECT_FALSE(compensated(exact, opamp_of(*c.lowest_gbw_hz / 1.02)).compensated()) << k.name();
        } else if (s.order == 2) {
            EXPECT_LT(highest_reachable_q(s, opamp), figures_of(s).q) << k.name() << " section " << c.failed_section;
            ++reached_at_none;
        }
    }
    RecordProperty("worst", text_of(worst));
    RecordProperty("failed", std::to_string(failed));
    RecordProperty("two_pole_sections_out_of_reach", std::to_string(reached_at_none));
}

// ngspice's response of the compensated high-pass circuits, a decade
// either side of the cutoff: the whole filter's and each section's output,
// the loss that compensation leaves in the pass band among them, as the
// program's circuit tells them.
TEST(Compensate, AHighPassDesignsFiguresAreNgspices) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    double worst = 0, most_loss = 0;
    for (const test::SetDesign& k : test::acceptance_set(Kind::highpass, true)) {
        const Design exact = k.exact();
        const Compensated c = compensated(exact, opamp_of(300 * exact.cutoff_hz));
        if (!c.compensated()) continue;
        const double fc = exact.cutoff_hz;
        const auto rows = test::ngspice_sections_db(c.design, fc / 10, fc * 10, 50);
        ASSERT_EQ(rows.size(), 101u) << k.name();
        const Circuit circuit = circuit_of(c.design);
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), static_cast<std::size_t>(1 + c.design.count)) << k.name();
            Complex gains[most_sections];
            section_gains_at(circuit, row[0], gains);
            for (int s = 0; s < c.design.count; ++s) {
                const double db = 20 * std::log10(magnitude(gains[s]));
                EXPECT_NEAR(db, row[1 + static_cast<std::size_t>(s)], 0.01) << k.name() << " section " << s + 1 << " at " << row[0];
                worst = std::max(worst, std::abs(db - row[1 + static_cast<std::size_t>(s)]));
            }
        }
        most_loss = std::max(most_loss, -rows.back().back());
    }
    RecordProperty("worst_db", text_of(worst));
    RecordProperty("largest_loss_at_10_fc_db", text_of(most_loss));
}

// A GBW too low for a high-Q low-pass section: the section is named, and
// the lowest GBW told compensates the design while 2 % less does not.
TEST(Compensate, ALowPassDesignTooFastForItsOpAmpTellsTheLowestGbwThatWould) {
    const Design exact = *synthesized(Requirements{Family::chebyshev_2_db, Kind::lowpass, 10, 1000, 10e3f});
    for (double gbw : {1e3, 1e4}) {
        const Compensated c = compensated(exact, opamp_of(gbw));
        ASSERT_FALSE(c.compensated()) << gbw;
        EXPECT_EQ(c.design.sections[0].computed[0].value, exact.sections[0].computed[0].value);
        ASSERT_TRUE(c.lowest_gbw_hz.has_value()) << gbw;
        EXPECT_TRUE(compensated(exact, opamp_of(*c.lowest_gbw_hz)).compensated()) << gbw;
        EXPECT_FALSE(compensated(exact, opamp_of(*c.lowest_gbw_hz / 1.02)).compensated()) << gbw;
    }
}

// A shunt capacitor at the amplifier's input smaller than the input
// capacitance there already is: no GBW compensates that section.
TEST(Compensate, ACapacitorSmallerThanTheInputCapacitanceCannotBe) {
    const Design exact = *synthesized(Requirements{Family::chebyshev_2_db, Kind::lowpass, 10, 2200, 33e3f});
    const Section& last = exact.sections[exact.count - 1];
    const double shunt = last.computed[1].value;
    OpAmp opamp = opamp_of(1e8);
    opamp.input_capacitance_f = 2 * shunt;
    const Compensated c = compensated(exact, opamp);
    ASSERT_FALSE(c.compensated());
    EXPECT_FALSE(c.lowest_gbw_hz.has_value());
    EXPECT_LT(exact.sections[c.failed_section - 1].computed[exact.sections[c.failed_section - 1].order - 1].value,
              opamp.input_capacitance_f);
}

TEST(Compensate, AnIdealOpAmpLeavesTheExactDesign) {
    const Design exact = *synthesized(Requirements{Family::bessel, Kind::highpass, 7, 1000, 1e-9f});
    const Compensated c = compensated(exact, OpAmp{});
    ASSERT_TRUE(c.compensated());
    Part a[4 * most_sections], b[4 * most_sections];
    const int count = parts_of(c.design, a);
    ASSERT_EQ(parts_of(exact, b), count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(a[i].value, b[i].value);
    EXPECT_TRUE(c.design.opamp.ideal());
}

// The design returned carries the op-amp, and the same design gives the
// same parts.
TEST(Compensate, TheSameDesignGivesTheSamePartsWithTheOpAmp) {
    const Design exact = *synthesized(Requirements{Family::chebyshev_1_db, Kind::lowpass, 9, 1000, 10e3f});
    const OpAmp opamp = opamp_of(1e6);
    const Compensated a = compensated(exact, opamp), b = compensated(Design(exact), opamp);
    EXPECT_EQ(a.design.opamp.gbw_hz, opamp.gbw_hz);
    EXPECT_EQ(a.design.opamp.input_capacitance_f, opamp.input_capacitance_f);
    Part pa[4 * most_sections], pb[4 * most_sections];
    const int count = parts_of(a.design, pa);
    parts_of(b.design, pb);
    for (int i = 0; i < count; ++i) EXPECT_EQ(pa[i].value, pb[i].value);
}

}  // namespace
