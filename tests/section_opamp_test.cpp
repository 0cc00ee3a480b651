// A section's transfer function and chain matrix with a real op-amp against
// the whole filter's nodal analysis (analysis/circuit.h), which in turn is
// ngspice's: the sections' own polynomials, multiplied or chained, give
// the circuit's gain.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "analysis/circuit.h"
#include "filter/design.h"

namespace {

using namespace quelvane;

constexpr double two_pi = 2 * std::numbers::pi;

Design design_of(Family family, Kind kind, int order, float fc) {
    return *synthesized(Requirements{family, kind, order, fc, kind == Kind::lowpass ? 10e3f : 10e-9f});
}

std::string name_of(const Design& d) {
    return "family " + std::to_string(table_row(d.family).value_or(-1)) + (d.kind == Kind::lowpass ? " low" : " high") +
           "-pass order " + std::to_string(d.order) + " GBW " + std::to_string(d.opamp.gbw_hz) + " Rout " +
           std::to_string(d.opamp.output_resistance_ohm) + " Cin " + std::to_string(d.opamp.input_capacitance_f);
}

// The chain's first entry, the last output open: (1, 0) through every
// section from the last to the first.
Complex chained(const Design& d, Complex x) {
    Complex v = 1, j = 0, divisors = 1;
    for (int k = d.count - 1; k >= 0; --k) {
        const ChainMatrix m = chain_matrix(d.sections[k], d.opamp);
        const Complex next_v = value_at(m.a, x) * v + value_at(m.b, x) * j;
        j = value_at(m.c, x) * v + value_at(m.d, x) * j;
        v = next_v;
        divisors *= value_at(m.divisor, x);
    }
    return divisors / v;
}

Complex multiplied(const Design& d, Complex x) {
    Complex h = 1;
    for (int k = 0; k < d.count; ++k) {
        const TransferFunction f = transfer_function(d.sections[k], d.opamp);
        h *= value_at(f.numerator, x) / value_at(f.denominator, x);
    }
    return h;
}

bool same_bits(const Polynomial& a, const Polynomial& b) {
    if (a.degree != b.degree) return false;
    for (int i = 0; i <= a.degree; ++i)
        if (std::bit_cast<std::uint64_t>(a.c[i]) != std::bit_cast<std::uint64_t>(b.c[i])) return false;
    return true;
}

TEST(SectionOpAmp, AnIdealOpAmpGivesTheIdealPolynomialsToTheBit) {
    for (Family family : families)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order = 2; order <= 9; ++order) {
                const Design d = design_of(family, kind, order, 1000);
                for (int k = 0; k < d.count; ++k) {
                    const TransferFunction ideal = transfer_function(d.sections[k]);
                    const TransferFunction with = transfer_function(d.sections[k], OpAmp{});
                    EXPECT_TRUE(same_bits(ideal.numerator, with.numerator) && same_bits(ideal.denominator, with.denominator))
                        << name_of(d) << " section " << k + 1;
                }
            }
}

// Every family and kind, both sections, op-amps from slow to fast, with and
// without an output resistance and an input capacitance: at frequencies
// from far below the pass band to 100 MHz, far above the op-amp's bandwidth,
// where the circuit's elimination loses digits (1e-11 at a thousand times
// the bandwidth; the polynomials are right there to the last few bits).
TEST(SectionOpAmp, TheSectionsGiveTheWholeCircuitsGain) {
    double worst = 0;
    for (Family family : families)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order : {2, 3, 5, 8})
                for (double gbw : {30e3, 1e6, 100e6})
                    for (double rout : {0.0, 75.0, 2000.0})
                        for (double cin : {0.0, 8e-12}) {
                            Design d = design_of(family, kind, order, 2200);
                            d.opamp = {gbw, 90, rout, cin};
                            const Circuit circuit = circuit_of(d);
                            for (double hz = 2.2; hz < 1e8; hz *= 3.7) {
                                const Complex s(0, two_pi * hz), x = s / (two_pi * d.sections[0].scale_hz);
                                const Complex want = gain_at(circuit, s);
                                const Complex got = rout == 0 ? multiplied(d, x) : chained(d, x);
                                const double apart = std::abs(got - want) / std::abs(want);
                                worst = std::max(worst, apart);
                                ASSERT_LT(apart, 1e-10) << name_of(d) << " at " << hz << " Hz";
                                if (rout == 0) {
                                    ASSERT_LT(std::abs(chained(d, x) - want) / std::abs(want), 1e-10) << name_of(d);
                                }
                            }
                        }
    RecordProperty("worst", std::to_string(worst));
}

// The op-amp's own pole, and with an output resistance and an input
// capacitance the pole at the output pin: no more, and no leading
// coefficient that should be zero left as rounding.
TEST(SectionOpAmp, DegreesAreThePolesTheCircuitHas) {
    for (Kind kind : {Kind::lowpass, Kind::highpass})
        for (int order : {2, 3}) {
            const Design d = design_of(Family::butterworth, kind, order, 1000);
            struct Case {
                double rout, cin;
                int more;
            };
            for (const Case c : {Case{0, 0, 1}, Case{0, 5e-12, 1}, Case{100, 0, 1}, Case{100, 5e-12, 2}}) {
                const OpAmp opamp{1e6, 100, c.rout, c.cin};
                const TransferFunction f = transfer_function(d.sections[0], opamp);
                EXPECT_EQ(f.denominator.degree, order + c.more) << name_of(d) << " Rout " << c.rout << " Cin " << c.cin;
                const ChainMatrix m = chain_matrix(d.sections[0], opamp);
                EXPECT_EQ(m.a.degree, order + c.more);
                if (c.rout == 0) {
                    EXPECT_TRUE(m.c.degree == 0 && m.c.c[0] == 0 && m.d.degree == 0 && m.d.c[0] == 0);
                }
            }
        }
}

}  // namespace
