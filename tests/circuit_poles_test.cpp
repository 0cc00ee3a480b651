// Each section's poles with a real op-amp, followed from the ideal ones,
// against every natural frequency of the whole filter's state equations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/circuit_poles.h"
#include "circuit.h"
#include "netlist.h"

namespace {

using namespace quelvane;
using LongComplex = std::complex<long double>;


Design design_of(Family family, Kind kind, int order, float fc = 1000) {
    return *synthesized(Requirements{family, kind, order, fc, kind == Kind::lowpass ? 10e3f : 10e-9f});
}

Design with_opamp(Design d, double gbw_hz, double rout, double cin, double gain_db = 100) {
    d.opamp = {gbw_hz, gain_db, rout, cin};
    return d;
}

std::string name_of(const Design& d) {
    return "family " + std::to_string(table_row(d.family).value_or(-1)) + (d.kind == Kind::lowpass ? " low" : " high") + "-pass order " +
           std::to_string(d.order) + " GBW " + std::to_string(d.opamp.gbw_hz) + " Rout " +
           std::to_string(d.opamp.output_resistance_ohm);
}

std::string text_of(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// The eigenvalue nearest to a pole, and how far it is, relative to the pole.
struct Nearest {
    std::size_t index;
    double distance;
};

Nearest nearest(const std::vector<LongComplex>& all, Complex pole) {
    Nearest n{0, INFINITY};
    for (std::size_t i = 0; i < all.size(); ++i) {
        const double d = static_cast<double>(std::abs(all[i] - LongComplex(pole)) / std::abs(pole));
        if (d < n.distance) n = {i, d};
    }
    return n;
}

// Within a ten-millionth: the eigenvalues, in long double, hold a low Q
// pair to some parts in ten billion (in double, to some in a hundred
// million), the requirement is 0.05 %.
TEST(CircuitPoles, EachIsANaturalFrequencyOfTheWholeCircuit) {
    double worst = 0;
    for (Family family : families)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order = 2; order <= 10; ++order)
                for (double gbw : {100e3, 1e6, 10e6})
                    for (double rout : {0.0, 100.0}) {
                        const Design d = with_opamp(design_of(family, kind, order, 3300), gbw, rout, 5e-12);
                        const CircuitPoles got = circuit_poles(d);
                        ASSERT_TRUE(got.followed) << name_of(d);
                        const std::vector<LongComplex> all = test::filter_poles(test::filter_of(d));
                        std::vector<bool> taken(all.size());
                        for (int k = 0; k < d.count; ++k) {
                            std::vector<Complex> poles{got.sections[k].pair[0], got.sections[k].pair[1]};
                            if (d.sections[k].order == 3) poles.push_back(got.sections[k].real);
                            for (Complex p : poles) {
                                const Nearest n = nearest(all, p);
                                worst = std::max(worst, n.distance);
                                EXPECT_LT(n.distance, 1e-7) << name_of(d) << " section " << k + 1 << " pole " << p;
                                EXPECT_FALSE(taken[n.index]) << name_of(d) << " section " << k + 1 << " pole " << p;
                                taken[n.index] = true;
                            }
                        }
                    }
    RecordProperty("worst", text_of(worst));
}

// A pair of Q 0.5 or below is two real poles (a double one at 0.5), and a
// slow op-amp moves them together and apart into a complex pair: followed
// through, the pair's poles are the circuit's.
TEST(CircuitPoles, ALowQPairIsFollowedWhereItsPolesMeetAndPart) {
    for (Kind kind : {Kind::lowpass, Kind::highpass})
        for (double q : {0.3, 0.45, 0.49, 0.5, 0.501, 0.51})
            for (double ratio : {3.0, 10.0, 100.0, 1e4}) {
                Design d = with_opamp(design_of(Family::butterworth, kind, 2, 10e3), 10e3 * ratio, 100, 5e-12);
                // Equal series parts: Q is half the square root of the
                // feedback capacitor over the shunt one, or of the shunt
                // resistor over the feedback one.
                Section& s = d.sections[0];
                (kind == Kind::lowpass ? s.computed[0].value : s.computed[1].value) =
                    (kind == Kind::lowpass ? s.computed[1].value : s.computed[0].value) * 4 * q * q;
                const CircuitPoles got = circuit_poles(d);
                const std::string what = name_of(d) + " Q " + std::to_string(q);
                EXPECT_TRUE(got.followed) << what;
                const std::vector<LongComplex> all = test::filter_poles(test::filter_of(d));
                for (Complex p : got.sections[0].pair) EXPECT_LT(nearest(all, p).distance, 1e-7) << what << " pole " << p;
                EXPECT_NE(nearest(all, got.sections[0].pair[0]).index, nearest(all, got.sections[0].pair[1]).index) << what;
            }
}

// Without an output resistance or input capacitance, and with a gain of
// 300 dB, each op-amp is the single-pole one A(s) = 2 pi GBW / s that a
// section's own transfer function takes and that tests/circuit.cpp solves
// the section's state equations with; no section loads another. (Those
// state equations' characteristic polynomial holds a three-pole section's
// poles beside the op-amp's to a few parts in a million only.)
TEST(CircuitPoles, ASinglePoleOpAmpGivesEachSectionsOwnFigures) {
    for (Family family : families)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order : {3, 8, 9, 10})
                for (double gbw : {100e3, 1e6}) {
                    const Design d = with_opamp(design_of(family, kind, order), gbw, 0, 0, 300);
                    Figures got[most_sections];
                    circuit_figures(d, got);
                    for (int k = 0; k < d.count; ++k) {
                        const Section& s = d.sections[k];
                        const Figures own = figures_of(s, gbw);
                        test::SectionCircuit circuit{kind == Kind::lowpass, s.order};
                        for (int i = 0; i < s.order; ++i) circuit.series[i] = s.series[i].value, circuit.elements[i] = s.computed[i].value;
                        const test::Figures solved =
                            test::figures_from(test::circuit_poles(circuit, gbw), s.order, figures_of(s).pole_hz);
                        const std::string what = name_of(d) + " section " + std::to_string(k + 1);
                        EXPECT_NEAR(got[k].f0_hz, own.f0_hz, 1e-9 * own.f0_hz) << what;
                        EXPECT_NEAR(got[k].q, own.q, 1e-9 * own.q) << what;
                        EXPECT_NEAR(got[k].pole_hz, own.pole_hz, 1e-9 * own.pole_hz) << what;
                        EXPECT_NEAR(got[k].f0_hz, solved.f0_hz, 1e-4 * solved.f0_hz) << what;
                        EXPECT_NEAR(got[k].q, solved.q, 1e-4 * solved.q) << what;
                        EXPECT_NEAR(got[k].pole_hz, solved.pole_hz, 1e-4 * solved.pole_hz) << what;
                    }
                }
}

// Which pole is which: the tests' own following of every natural
// frequency, each ideal pole taken to the nearest eigenvalue as the
// op-amp's departures from the ideal one grow by factors of 1.05 from a
// hundredth of what they are (below it the state equations are too stiff
// for their eigenvalues to keep a low Q pair apart).
TEST(CircuitPoles, ThePairStaysThePairAndTheRealPoleTheRealPole) {
    for (Family family : {Family::butterworth, Family::bessel, Family::chebyshev_2_db})
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order : {3, 9, 10}) {
                const Design d = with_opamp(design_of(family, kind, order, 3300), 100e3, 100, 5e-12);
                const CircuitPoles got = circuit_poles(d);
                std::vector<Complex> poles, want;
                for (int k = 0; k < d.count; ++k) {
                    const Design ideal = with_opamp(d, 0, 0, 0);
                    const CircuitPoles start = circuit_poles(ideal);
                    poles.push_back(start.sections[k].pair[0]);
                    want.push_back(got.sections[k].pair[0]);
                    if (d.sections[k].order == 3) poles.push_back(start.sections[k].real), want.push_back(got.sections[k].real);
                }
                for (double fraction = 1e-2;; fraction = std::min(1.0, fraction * 1.05)) {
                    test::FilterCircuit filter = test::filter_of(d);
                    filter.opamp = {d.opamp.gbw_hz / fraction, 1e5 / fraction, 100 * fraction, 5e-12 * fraction};
                    const std::vector<LongComplex> all = test::filter_poles(filter);
                    for (Complex& p : poles) p = Complex(all[nearest(all, p).index]);
                    if (fraction == 1.0) break;
                }
                for (std::size_t i = 0; i < poles.size(); ++i)
                    EXPECT_LT(std::abs(poles[i] - want[i]), 1e-7 * std::abs(want[i])) << name_of(d) << " pole " << i;
            }
}

}  // namespace
