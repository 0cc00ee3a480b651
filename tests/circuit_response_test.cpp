// The whole filter's nodal analysis: with an ideal op-amp it is the cascade
// of the sections' own transfer functions; with a real one it is what the
// tests' own dense solve of every node and ngspice give.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "analysis/circuit.h"
#include "filter/design.h"
#include "netlist.h"
#include "ngspice.h"
#include "process.h"

namespace {

using namespace quelvane;
using LongComplex = std::complex<long double>;

constexpr double two_pi = 2 * std::numbers::pi;

// Gives the equal element as 10e3 for a low-pass design and 10e-9 for a high-pass one. The result
// is dereferenced at once, so callers must ask for requirements that can be synthesized.
Design design_of(Family family, Kind kind, int order, float fc = 1000) {
    return *synthesized(Requirements{family, kind, order, fc, kind == Kind::lowpass ? 10e3f : 10e-9f});
}

// Takes the design by value, so the caller's own stays as it was. The gain is fixed at 100 dB
// here.
Design with_opamp(Design d, double gbw_hz, double rout = 100, double cin = 5e-12) {
    d.opamp = {gbw_hz, 100, rout, cin};
    return d;
}

std::string name_of(const Design& d) {
    return "family " + std::to_string(table_row(d.family).value_or(-1)) + (d.kind == Kind::lowpass ? " low" : " high") + "-pass order " +
           std::to_string(d.order) + " GBW " + std::to_string(d.opamp.gbw_hz);
}

double db_of(LongComplex h) { return static_cast<double>(10 * std::log10(std::norm(h))); }

// The difference of two phases in degrees, whole turns aside.
double phase_apart(double a, double b) {
    // fmod keeps the sign of the difference, so d lies between -360 and 360. For 179 and -179
    // degrees d is 358, and the smaller of 358 and 360 - 358 is the true distance of 2.
    const double d = std::fmod(a - b, 360.0);
    return std::min(std::abs(d), 360 - std::abs(d));
}

TEST(CircuitResponse, AnIdealOpAmpGivesTheCascadeOfTheSections) {
    for (Family family : families)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order = 2; order <= 10; ++order) {
                const Design d = design_of(family, kind, order);
                const Circuit circuit = circuit_of(d);
                const Cascade cascade = cascade_of(d);
                const std::vector<double> sweep = sweep_of(d.cutoff_hz, 50);
                // The circuit answers for the whole sweep in one call, the cascade one frequency
                // at a time. The phases are compared without setting whole turns aside, so both
                // must count their turns alike.
                const std::vector<Response> got = responses_at(circuit, sweep);
                for (std::size_t i = 0; i < sweep.size(); ++i) {
                    const Response want = response_at(cascade, sweep[i]);
                    const std::string what = name_of(d) + " at " + std::to_string(sweep[i]);
                    ASSERT_NEAR(got[i].magnitude_db, want.magnitude_db, 1e-12) << what;
                    ASSERT_NEAR(got[i].phase_deg, want.phase_deg, 1e-9) << what;
                    ASSERT_NEAR(got[i].group_delay_s, want.group_delay_s, 1e-12 * std::abs(want.group_delay_s)) << what;
                }
            }
}

// Magnitude and phase against the tests' own solve of every node, the
// op-amps' internal ones among them, in long double; the group delay
// against its phase's central difference.
TEST(CircuitResponse, ARealOpAmpGivesWhatADenseSolveOfEveryNodeGives) {
    for (Family family : families)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order : {2, 3, 6, 9, 10})
                for (double gbw : {100e3, 1e6, 10e6})
                    for (double rout : {0.0, 100.0}) {
                        const Design d = with_opamp(design_of(family, kind, order), gbw, rout);
                        const Circuit circuit = circuit_of(d);
                        const test::FilterCircuit filter = test::filter_of(d);
                        for (double hz : sweep_of(d.cutoff_hz, 10)) {
                            const std::string what = name_of(d) + " Rout " + std::to_string(rout) + " at " + std::to_string(hz);
                            // The step h for the difference quotient is a millionth of w, so it
                            // scales with the frequency. Long double keeps the tiny change of
                            // phase above the rounding.
                            const long double w = two_pi * static_cast<long double>(hz), h = w * 1e-6L;
                            const LongComplex want = test::filter_gains(filter, {0, w}).back();
                            const Response got = response_at(circuit, hz, false);
                            ASSERT_NEAR(got.magnitude_db, db_of(want), 1e-9) << what;
                            // Each angle is taken from a ratio of neighbouring gains, so it stays
                            // near zero. Subtracting two principal phases instead could jump by a
                            // whole turn where arg passes from pi to -pi. The sum of the two is
                            // the change of phase over 2h.
                            const long double above = std::arg(test::filter_gains(filter, {0, w + h}).back() / want),
                                              below = std::arg(want / test::filter_gains(filter, {0, w - h}).back());
                            const double delay = static_cast<double>(-(above + below) / (2 * h));
                            // The absolute term keeps the tolerance from vanishing where the delay
                            // passes through zero; at a GBW of 1 MHz it is 1e-18 s.
                            ASSERT_NEAR(got.group_delay_s, delay, 1e-6 * std::abs(delay) + 1e-12 / gbw) << what;
                            Complex gains[most_sections];
                            section_gains_at(circuit, hz, gains);
                            const std::vector<LongComplex> sections = test::filter_gains(filter, {0, w});
                            // Checks the sections' own gains too, so that an error in one that
                            // another cancels at the output still shows. The array has room for
                            // most_sections, but just the first d.count entries are read.
                            for (int k = 0; k < d.count; ++k)
                                ASSERT_NEAR(20 * std::log10(magnitude(gains[k])), db_of(sections[k]), 1e-9) << what;
                        }
                    }
}

// The phase followed through a real op-amp's turns: against the dense
// solve's principal phase unwrapped on a grid of 1,000 points a decade from
// six decades below the cutoff, where each step turns it by far less than a
// half turn.
TEST(CircuitResponse, ThePhaseIsUnwrappedThroughTheOpAmpsTurnsToo) {
    const Design designs[] = {with_opamp(design_of(Family::chebyshev_2_db, Kind::lowpass, 10), 100e3),
                              with_opamp(design_of(Family::chebyshev_2_db, Kind::highpass, 10), 100e3),
                              with_opamp(design_of(Family::bessel, Kind::lowpass, 9), 1e6),
                              with_opamp(design_of(Family::butterworth, Kind::highpass, 3), 10e6, 0, 0)};
    for (const Design& d : designs) {
        const std::vector<double> targets = sweep_of(d.cutoff_hz, 10);
        const std::vector<Response> got = responses_at(circuit_of(d), targets);
        const test::FilterCircuit filter = test::filter_of(d);
        // The principal phase lies between -pi and pi, so the turns have to be counted by the loop
        // below.
        const auto principal = [&](double hz) {
            return static_cast<double>(std::arg(test::filter_gains(filter, {0, two_pi * static_cast<long double>(hz)}).back()));
        };
        double hz = d.cutoff_hz * 1e-6;
        // Far below the cutoff a low-pass design has no phase and a high-pass one leads by a
        // quarter turn for each order, which fixes the number of whole turns to start from.
        const double at_dc = d.kind == Kind::lowpass ? 0 : d.order * std::numbers::pi / 2;
        double last = principal(hz);
        // Adds the whole turns that bring the first principal phase nearest to at_dc. For order 3
        // high-pass, at_dc is 270 degrees and the principal phase is about -90, so one turn is
        // added.
        double phase = last + two_pi * std::round((at_dc - last) / two_pi);
        const double step = std::pow(10.0, 1.0 / 1000);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // The walk carries on from the previous target, so the targets must ascend. The last
            // step is cut short to land exactly on the target, where the phase is compared.
            while (hz < targets[i]) {
                hz = std::min(hz * step, targets[i]);
                const double now = principal(hz);
                // remainder takes the change to the nearest whole turn: from 3.1 to -3.1 radians
                // the plain difference is -6.2, but the phase has moved on by about 0.083.
                phase += std::remainder(now - last, two_pi);
                last = now;
            }
            EXPECT_NEAR(got[i].phase_deg, phase * 180 / std::numbers::pi, 1e-6) << name_of(d) << " at " << hz;
        }
    }
}

// ngspice's control lines: an AC sweep two decades either side of the
// cutoff, written as the scale, then vdb and vp of the output, then vdb of
// every other section's output.
std::string ac_control(const Design& d, int per_decade) {
    std::string vectors = "vdb(out) vp(out)";
    // The last section's output is the node out, already in the list, so the loop stops one short:
    // three sections add s1o and s2o.
    for (int k = 1; k < d.count; ++k) vectors += " vdb(s" + std::to_string(k) + "o)";
    return "ac dec " + std::to_string(per_decade) + " " + std::to_string(d.cutoff_hz / 100) + " " +
           std::to_string(d.cutoff_hz * 100) + "\nwrdata @DATA@ " + vectors;
}

TEST(CircuitResponse, NgspiceSimulatesTheSameCircuit) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    double worst_db = 0, worst_degrees = 0;
    for (Family family : families)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order = 2; order <= 10; ++order)
                for (double gbw : {100e3, 1e6, 10e6}) {
                    const Design d = with_opamp(design_of(family, kind, order, 3300), gbw);
                    const std::string what = name_of(d);
                    const auto rows = test::simulate_table(test::netlist_of(test::filter_of(d), ac_control(d, 20)));
                    // Four decades at 20 points each, and the end point, make 81 rows.
                    ASSERT_EQ(rows.size(), 81u) << what;
                    std::vector<double> hz;
                    for (const auto& row : rows) hz.push_back(row[0]);
                    // The circuit is evaluated at the frequencies ngspice wrote, so no
                    // interpolation comes into the comparison.
                    const Circuit circuit = circuit_of(d);
                    const std::vector<Response> got = responses_at(circuit, hz);
                    for (std::size_t i = 0; i < rows.size(); ++i) {
                        const auto& row = rows[i];
                        // The scale, two vectors of the output and d.count - 1 section outputs
                        // make 2 + d.count columns. This must hold before the fixed indices below
                        // are read.
                        ASSERT_EQ(row.size(), static_cast<std::size_t>(2 + d.count)) << what;
                        // ngspice gives vp in radians here, while phase_deg is in degrees.
                        const double db = row[1], degrees = row[2] * 180 / std::numbers::pi;
                        worst_db = std::max(worst_db, std::abs(got[i].magnitude_db - db));
                        worst_degrees = std::max(worst_degrees, phase_apart(got[i].phase_deg, degrees));
                        EXPECT_NEAR(got[i].magnitude_db, db, 0.01) << what << " at " << hz[i];
                        EXPECT_LT(phase_apart(got[i].phase_deg, degrees), 0.01) << what << " at " << hz[i];
                        Complex gains[most_sections];
                        section_gains_at(circuit, hz[i], gains);
                        // Column 3 + k holds section k's output; the last section has none there,
                        // since its output is column 1, compared above.
                        for (int k = 0; k + 1 < d.count; ++k)
                            EXPECT_NEAR(20 * std::log10(magnitude(gains[k])), row[3 + static_cast<std::size_t>(k)], 0.01)
                                << what << " section " << k + 1 << " at " << hz[i];
                    }
                }
    // The worst differences go into the test report even when the test passes, so a shrinking
    // margin can be seen.
    RecordProperty("worst_db", std::to_string(worst_db));
    RecordProperty("worst_degrees", std::to_string(worst_degrees));
}

}  // namespace
