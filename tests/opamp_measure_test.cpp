// Random builds with a real op-amp: the Monte Carlo's fast figures of each
// against the whole circuit's own (analysis/circuit.h and circuit_poles.h)
// on the same drawn build, worked out here the long way: the poles
// followed from the ideal ones, the edges by deviation_of's sweep and
// halving on the circuit's power gain, the pass band at each of its points.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "analysis/circuit.h"
#include "analysis/circuit_poles.h"
#include "analysis/deviation.h"
#include "builds.h"
#include "circuit_measured.h"
#include "tolerances/factored.h"
#include "tolerances/measure.h"

namespace {

using namespace quelvane;

struct OpAmpCase {
    double gbw_hz, rout, cin;
};

std::string name_of(int family, Kind kind, int order, const OpAmpCase& o, double tolerance, std::uint32_t trial) {
    return "family " + std::to_string(family) + (kind == Kind::lowpass ? " low-pass" : " high-pass") + " order " +
           std::to_string(order) + ", GBW " + std::to_string(o.gbw_hz) + " Rout " + std::to_string(o.rout) + " Cin " +
           std::to_string(o.cin) + ", tolerance " + std::to_string(tolerance) + ", trial " + std::to_string(trial);
}

void expect_close(double fast, double slow, double relative, const std::string& what) {
    EXPECT_NEAR(fast, slow, relative * std::abs(slow)) << what;
}

void expect_same_figures(const Measured& fast, const Measured& slow, int count, const std::string& name) {
    for (int s = 0; s < count; ++s) {
        const std::string what = name + ", section " + std::to_string(s + 1);
        expect_close(fast.sections[s].f0_hz, slow.sections[s].f0_hz, 1e-10, what + " f0");
        expect_close(fast.sections[s].q, slow.sections[s].q, 1e-10, what + " Q");
        expect_close(fast.sections[s].pole_hz, slow.sections[s].pole_hz, 1e-10, what + " pole");
    }
    const Deviation &f = fast.deviation, &s = slow.deviation;
    ASSERT_EQ(f.cutoff_shift.has_value(), s.cutoff_shift.has_value()) << name;
    ASSERT_EQ(f.f3db_shift.has_value(), s.f3db_shift.has_value()) << name;
    if (s.cutoff_shift) {
        EXPECT_NEAR(*f.cutoff_shift, *s.cutoff_shift, 1e-10) << name << " cutoff";
    }
    if (s.f3db_shift) {
        EXPECT_NEAR(*f.f3db_shift, *s.f3db_shift, 1e-10) << name << " -3 dB";
    }
    EXPECT_NEAR(f.pass_band_db, s.pass_band_db, 1e-9 * (1 + s.pass_band_db)) << name << " pass band";
}

// Every family, both kinds, orders from 2 to 9; op-amps slow and fast,
// with and without an output resistance and an input capacitance; the
// parts exact, and within 1 % and 5 %.
TEST(OpAmpMeasure, EachBuildsFiguresAreTheWholeCircuits) {
    const OpAmpCase opamps[] = {{200e3, 0, 0}, {1e6, 0, 8e-12}, {10e6, 75, 8e-12}, {300e3, 1000, 0}};
    for (int family = 0; family < 6; ++family)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order : {2, 3, 4, 7, 9})
                for (const OpAmpCase& o : opamps) {
                    const double fc = order % 2 == 0 ? 1000.0 : 2200.0;
                    const Design exact = test::exact_design(family, kind, order, fc, kind == Kind::lowpass ? 10e3 : 4.7e-9);
                    Design built = exact;
                    built.opamp = {o.gbw_hz, 100, o.rout, o.cin};
                    const Yardstick yardstick = yardstick_of(cascade_of(exact), exact.cutoff_hz, built);
                    for (double tolerance : {0.0, 0.01, 0.05})
                        for (std::uint32_t trial = 0; trial < (tolerance == 0 ? 1u : 2u); ++trial) {
                            const Design build = test::random_build(built, tolerance, 3, trial);
                            const std::string name = name_of(family, kind, order, o, tolerance, trial);
                            const Measured fast = measured(yardstick, build_of(build));
                            expect_same_figures(fast, test::circuit_measured(exact, build), exact.count, name);
                            // And the long way the program itself takes, on its model of the circuit.
                            Measured slow = fast;
                            slow.deviation = deviation_of(build, exact);
                            expect_same_figures(fast, slow, exact.count, name + ", deviation_of");
                        }
                }
}

TEST(OpAmpMeasure, MagnitudesAreTheWholeCircuits) {
    for (Kind kind : {Kind::lowpass, Kind::highpass})
        for (const OpAmpCase& o : {OpAmpCase{1e6, 0, 8e-12}, OpAmpCase{500e3, 150, 8e-12}}) {
            Design d = test::exact_design(3, kind, 7, 1500, kind == Kind::lowpass ? 10e3 : 4.7e-9);
            d.opamp = {o.gbw_hz, 100, o.rout, o.cin};
            const Design build = test::random_build(d, 0.05, 9, 0);
            const Circuit circuit = circuit_of(build);
            const std::vector<double> hz = sweep_of(1500, 20);
            std::vector<double> db(hz.size());
            const Build b = build_of(build);
            magnitudes_db(b, hz, db);
            for (std::size_t i = 0; i < hz.size(); ++i) {
                const double want = 10 * std::log10(power_at(circuit, hz[i]));
                ASSERT_NEAR(db[i], want, 1e-10 * (1 + std::abs(want))) << hz[i] << " Hz, Rout " << o.rout;
                EXPECT_EQ(magnitude_db_at(b, hz[i]), db[i]);
            }
        }
}

}  // namespace

namespace {

// Where the sections load each other, the chain's determinant divides into
// the sections' poles and the op-amps': for real op-amps the factored
// magnitude is the chain's over the whole range it is evaluated over, not
// only at the points factored_of looks at.
TEST(OpAmpMeasure, TheFactoredMagnitudeIsTheChainsEverywhere) {
    const OpAmpCase opamps[] = {{10e6, 75, 8e-12}, {300e3, 1000, 0}, {1e6, 150, 8e-12}};
    for (int family : {0, 1, 5})
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order : {3, 6, 9})
                for (const OpAmpCase& o : opamps) {
                    const Design exact = test::exact_design(family, kind, order, 1000, kind == Kind::lowpass ? 10e3 : 4.7e-9);
                    Design built = exact;
                    built.opamp = {o.gbw_hz, 100, o.rout, o.cin};
                    const Yardstick yardstick = yardstick_of(cascade_of(exact), exact.cutoff_hz, built);
                    const Build b = build_of(test::random_build(built, 0.05, 4, 0));
                    const Chain chain = chain_of(b);
                    NearPoles poles[most_sections];
                    const std::string name = name_of(family, kind, order, o, 0.05, 0);
                    for (int s = 0; s < exact.count; ++s) {
                        const Cascade& c = b.cascade;
                        const auto own = own_followed(yardstick.starts[s], c.sections[s].denominator, c.orders[s], c.scale_hz,
                                                      yardstick.figures[s]);
                        ASSERT_TRUE(own) << name;
                        const auto loaded = loaded_followed(yardstick.starts[s], own->poles, chain, c.orders[s], c.scale_hz);
                        ASSERT_TRUE(loaded) << name;
                        poles[s] = loaded->poles;
                    }
                    const auto f = factored_of(chain, poles, b.cascade.orders, yardstick.low_x, yardstick.high_x);
                    ASSERT_TRUE(f) << name;
                    for (double x = yardstick.low_x; x <= yardstick.high_x; x *= 1.01) {
                        const double want = chain_power(chain, x);
                        ASSERT_NEAR(factored_power(*f, x), want, 1e-11 * want) << name << " at x " << x;
                    }
                }
}

}  // namespace
