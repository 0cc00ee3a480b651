// The Monte Carlo figures of random builds against deviation_of,
// figures_of and response_at, which work them out the long way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builds.h"
#include "tolerances/measure.h"

namespace {

using namespace quelvane;

// The inputs of one exact design. equal is the value that design's equal parts share: ohms for a
// low-pass (10e3), farads for a high-pass (4.7e-9).
struct Point {
    int family;
    Kind kind;
    int order;
    double cutoff_hz, equal;
};

// With the trial number in it, a failure's message names everything random_build needs to draw the
// same build again.
std::string name_of(const Point& s, double tolerance, std::uint32_t trial) {
    return "family " + std::to_string(s.family) + (s.kind == Kind::lowpass ? " low-pass" : " high-pass") + " order " +
           std::to_string(s.order) + ", tolerance " + std::to_string(tolerance) + ", trial " + std::to_string(trial);
}

// The bound scales with the slow figure, so hertz and Q are held to the same twelve digits. Where
// slow is 0 the bound is 0 too, and fast must be exactly 0.
void expect_relative(double fast, double slow, const std::string& what) {
    EXPECT_NEAR(fast, slow, 1e-12 * std::abs(slow)) << what;
}

// Every family, both kinds, orders 2 to 10; exact parts, and builds within
// 1 %, 5 % and, far from the design, 30 %.
class Measure : public ::testing::Test {
protected:
    // Runs check on 6 families x 2 kinds x 9 orders = 108 designs, each with 1 + 3 x 3 = 10
    // builds. The checks are lambdas, so a return or a failed ASSERT inside one leaves that build
    // only and the loop goes on.
    template <class Check>
    void for_each_build(const Check& check) {
        for (int family = 0; family < 6; ++family)
            for (Kind kind : {Kind::lowpass, Kind::highpass})
                for (int order = 2; order <= 10; ++order) {
                    const Point point{family, kind, order, order % 2 == 0 ? 1000.0 : 2200.0,
                                    kind == Kind::lowpass ? 10e3 : 4.7e-9};
                    const Design exact = test::exact_design(family, kind, order, point.cutoff_hz, point.equal);
                    // Worked out once from the exact parts and shared by the design's ten builds,
                    // each of which is measured against it.
                    const Yardstick yardstick = yardstick_of(cascade_of(exact), exact.cutoff_hz);
                    for (double tolerance : {0.0, 0.01, 0.05, 0.3})
                        for (std::uint32_t trial = 0; trial < (tolerance == 0 ? 1u : 3u); ++trial) {
                            const Design build = test::random_build(exact, tolerance, 1, trial);
                            check(exact, build, yardstick, name_of(point, tolerance, trial));
                        }
                }
    }
};

TEST_F(Measure, CutoffShiftAndPassBandDeviationAreDeviationOfs) {
    int jumped = 0;
    for_each_build([&](const Design& exact, const Design& build, const Yardstick& yardstick, const std::string& name) {
        const Deviation slow = deviation_of(build, exact);
        const Deviation fast = deviation_measured(yardstick, cascade_of(build));
        // Both or neither find a crossing.
        ASSERT_EQ(fast.cutoff_shift.has_value(), slow.cutoff_shift.has_value()) << name;
        // Neither way found a crossing, so there is no shift to read and the build ends here.
        if (!slow.cutoff_shift) return;
        EXPECT_NEAR(*fast.cutoff_shift, *slow.cutoff_shift, 1e-12) << name;
        // The 1 + keeps the bound from shrinking to nothing when the deviation is near 0; for
        // large deviations it becomes relative.
        EXPECT_NEAR(fast.pass_band_db, slow.pass_band_db, 1e-12 * (1 + slow.pass_band_db)) << name;
        jumped += *slow.cutoff_shift < -0.1 ? 1 : 0;
    });
    // Among the Chebyshev builds, some whose last ripple valley sinks below
    // the level, so that the cutoff is found far inside the pass band.
    EXPECT_GT(jumped, 0);
}

// Builds are picked by their part values, not by their tolerance, so whichever build equals the
// exact design is held to this.
TEST_F(Measure, ExactPartsDeviateByNothing) {
    for_each_build([&](const Design& exact, const Design& build, const Yardstick& yardstick, const std::string& name) {
        // An order has as many series parts as computed ones, so order 10 fills all 20 places; a
        // higher order in the grid needs larger arrays.
        Part built_parts[20], exact_parts[20];
        const int count = parts_of(build, built_parts);
        parts_of(exact, exact_parts);
        for (int i = 0; i < count; ++i)
            if (built_parts[i].value != exact_parts[i].value) return;
        const Deviation d = deviation_measured(yardstick, cascade_of(build));
        EXPECT_EQ(d.pass_band_db, 0.0) << name;
        // Compared exactly, with no tolerance. An empty cutoff_shift also fails, since an empty
        // optional never equals 0.0.
        EXPECT_EQ(d.cutoff_shift, 0.0) << name;
    });
}

TEST_F(Measure, SectionFiguresAreFiguresOfs) {
    for_each_build([&](const Design& exact, const Design& build, const Yardstick& yardstick, const std::string& name) {
        const Measured fast = measured(yardstick, cascade_of(build));
        for (int s = 0; s < exact.count; ++s) {
            const Figures reference = figures_of(exact.sections[s]);
            // The exact section's figures go in as the reference, because a build with three real
            // poles needs them to tell which one counts as the real pole.
            const Figures slow = figures_of(build.sections[s], 0, &reference);
            const std::string what = name + ", section " + std::to_string(s + 1);
            expect_relative(fast.sections[s].f0_hz, slow.f0_hz, what + " f0");
            expect_relative(fast.sections[s].q, slow.q, what + " Q");
            expect_relative(fast.sections[s].pole_hz, slow.pole_hz, what + " pole");
            expect_relative(yardstick.figures[s].f0_hz, reference.f0_hz, what + " exact f0");
        }
    });
}

// Parts far enough off that the three-pole section's pair splits into two
// real poles: the real pole is then the one of three nearest the exact one.
TEST(MeasureThreePoles, ThreeRealPolesAreTakenAsFiguresOfTakesThem) {
    struct Case {
        Kind kind;
        double factors[3];
    };
    // Each factor multiplies the computed part of the same index: {0.2, 0.05, 1} cuts the first to
    // a fifth and the second to a twentieth and leaves the third alone.
    constexpr Case cases[] = {
        {Kind::lowpass, {0.2, 0.05, 1}}, {Kind::lowpass, {0.2, 0.1, 5}}, {Kind::lowpass, {1, 1, 5}},
        {Kind::lowpass, {5, 0.05, 1}},   {Kind::highpass, {1, 1, 0.2}},  {Kind::highpass, {5, 1, 0.2}},
    };
    for (const Case& c : cases) {
        const Design exact = test::exact_design(1, c.kind, 3, 1000, c.kind == Kind::lowpass ? 10e3 : 4.7e-9);
        Design build = exact;
        for (int i = 0; i < 3; ++i) build.sections[0].computed[i].value *= c.factors[i];
        const Figures reference = figures_of(exact.sections[0]);
        const Figures slow = figures_of(build.sections[0], 0, &reference);
        // A Q below 0.5 means the pair is real, so this proves that the case reaches three real
        // poles before the fast figures are compared.
        ASSERT_LT(slow.q, 0.5);
        const Figures fast = measured(yardstick_of(cascade_of(exact), exact.cutoff_hz), cascade_of(build)).sections[0];
        const std::string name = std::string(c.kind == Kind::lowpass ? "low-pass " : "high-pass ") +
                                 std::to_string(c.factors[0]) + " " + std::to_string(c.factors[1]) + " " +
                                 std::to_string(c.factors[2]);
        expect_relative(fast.pole_hz, slow.pole_hz, name + " pole");
        expect_relative(fast.f0_hz, slow.f0_hz, name + " f0");
        expect_relative(fast.q, slow.q, name + " Q");
    }
}

TEST_F(Measure, MagnitudesAreResponseAts) {
    for_each_build([&](const Design&, const Design& build, const Yardstick&, const std::string& name) {
        const Cascade cascade = cascade_of(build);
        std::vector<double> hz = sweep_of(build.cutoff_hz);
        const std::size_t points = hz.size();
        // Three times the cutoff lies in a low-pass's stop band and a third of it in a
        // high-pass's, so both kinds are tried where they attenuate.
        hz.push_back(build.cutoff_hz * 3);  // stop-band frequencies
        hz.push_back(build.cutoff_hz / 3);
        std::vector<double> db(hz.size());
        magnitudes_db(cascade, hz, db);
        for (std::size_t i = 0; i < hz.size(); ++i) {
            const double slow = response_at(cascade, hz[i], false).magnitude_db;
            // At -60 dB the two may differ by 6.1e-11 dB; near 0 dB, by about 1e-12.
            ASSERT_NEAR(db[i], slow, 1e-12 * (1 + std::abs(slow))) << name << ", " << hz[i] << " Hz";
        }
        // hz[points] is the first frequency added after the sweep, three times the cutoff. The
        // single-frequency call must give the very same double as the batch, not just a close one.
        EXPECT_EQ(magnitude_db_at(cascade, hz[points]), db[points]) << name;
    });
}

}  // namespace
