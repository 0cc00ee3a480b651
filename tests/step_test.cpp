// The step response against ones worked out here: with an ideal op-amp from
// the family's poles by their residues, or from each section's own nodal
// analysis; where poles coincide from the cascade's own state equations;
// with a real op-amp from the whole circuit's state equations, every node
// and every op-amp's internal one, and from ngspice's transient analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/step.h"
#include "circuit.h"
#include "filter/design.h"
#include "filter/elements.h"
#include "netlist.h"
#include "ngspice.h"
#include "poles.h"
#include "step_reference.h"

namespace {

using namespace quelvane;
using test::Long;
using test::LongComplex;

constexpr double two_pi = 2 * std::numbers::pi;
constexpr float fc = 1000;

Requirements asked_of(Family family, Kind kind, int order, Synthesis synthesis = Synthesis::poles) {
    Requirements r{family, kind, order, fc, kind == Kind::lowpass ? 10e3f : 10e-9f};
    r.synthesis = synthesis;
    return r;
}

Design design_of(Family family, Kind kind, int order, Synthesis synthesis = Synthesis::poles) {
    return *synthesized(asked_of(family, kind, order, synthesis));
}

std::string name_of(const Design& d) {
    char text[160];
    std::snprintf(text, sizeof text, "%s %.2f dB %s-pass order %d, GBW %g Rout %g Cin %g",
                  d.family.name == FamilyName::bessel ? "Bessel" : d.family.name == FamilyName::butterworth ? "Butterworth" : "Chebyshev",
                  d.family.ripple_db, d.kind == Kind::lowpass ? "low" : "high", d.order, d.opamp.gbw_hz,
                  d.opamp.output_resistance_ohm, d.opamp.input_capacitance_f);
    return text;
}

// The design's poles in rad/s from the family's normalized ones: the table
// cutoff is 1 rad/s of the prototype, a high-pass design's poles its
// reciprocals.
std::vector<LongComplex> family_poles(const Design& d) {
    const test::Poles normalized = d.family.name == FamilyName::bessel ? test::bessel_poles(d.order)
                                   : test::chebyshev_poles(d.order, d.family.ripple_db);
    std::vector<LongComplex> poles;
    const Long w = two_pi * static_cast<Long>(fc);
    for (const test::Complex& p : normalized)
        poles.push_back(d.kind == Kind::lowpass ? w * LongComplex(p) : w / LongComplex(p));
    return poles;
}

// Four samples between each two of the program's points, and a tenth
// of a radian of the fastest pole at most, so that Hermite's cubic between
// samples is exact to some parts in ten million.
constexpr int per_point = 4;

Long step_of(const Step& got, const std::vector<LongComplex>& poles) {
    Long fastest = 0;
    for (const LongComplex& p : poles) fastest = std::max(fastest, std::abs(p));
    return std::min(static_cast<Long>(got.settled_s) / ((got.points.size() - 1) * per_point), 0.1L / fastest);
}

std::size_t samples_to(Long end, Long dt) { return static_cast<std::size_t>(std::ceil(end / dt)) + 2; }

struct Worst {
    double value = 0, overshoot = 0, settling = 0, settled = 0;
};

// Every point within 0.1 % of the step, the overshoot within 0.01 points,
// each settling time within 0.5 %.
void expect_near(const Step& got, const test::Sampled& want, const Design& d, Worst& worst) {
    const std::string what = name_of(d);
    ASSERT_EQ(got.points.size(), static_cast<std::size_t>(default_step_points)) << what;
    EXPECT_EQ(got.points.front().t, 0) << what;
    EXPECT_NEAR(got.points.back().t, got.settled_s, 1e-12 * got.settled_s) << what;
    EXPECT_NEAR(got.final_value, static_cast<double>(want.final), 1e-9) << what;
    double apart = 0;
    for (const StepPoint& p : got.points) apart = std::max(apart, std::abs(p.value - static_cast<double>(test::value_at(want, p.t))));
    EXPECT_LE(apart, 1e-3) << what;
    const test::StepFigures f = test::figures_of(want, d.kind == Kind::lowpass);
    EXPECT_NEAR(got.overshoot_percent, f.overshoot_percent, 0.01) << what;
    EXPECT_NEAR(got.settling_time_s, f.settling, 0.005 * f.settling) << what;
    EXPECT_NEAR(got.settled_s, f.settled, 0.005 * f.settled) << what;
    worst.value = std::max(worst.value, apart);
    worst.overshoot = std::max(worst.overshoot, std::abs(got.overshoot_percent - f.overshoot_percent));
    worst.settling = std::max(worst.settling, std::abs(got.settling_time_s / f.settling - 1));
    worst.settled = std::max(worst.settled, std::abs(got.settled_s / f.settled - 1));
}

void print(const char* title, const Worst& w) {
    std::printf("%s: value %.3g, overshoot %.3g points, settling %.3g, settled %.3g\n", title, w.value, w.overshoot, w.settling, w.settled);
}

// Against the residues of the family's own poles, sampled to where their
// envelope says the response is within 0.1 % for good, or further.
TEST(StepResponse, EveryFamilyAndOrderIsItsPolesResponse) {
    const Family rippled[] = {{FamilyName::chebyshev, 0.01}, {FamilyName::chebyshev, 0.1}, {FamilyName::chebyshev, 3}};
    std::vector<Family> all(std::begin(families), std::end(families));
    all.insert(all.end(), std::begin(rippled), std::end(rippled));
    Worst worst;
    for (const Family& family : all)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order = 2; order <= most_order; ++order) {
                const Design d = design_of(family, kind, order);
                const Step got = step_response(d);
                const std::vector<LongComplex> poles = family_poles(d);
                const Long dt = step_of(got, poles);
                const Long end = std::max(2 * static_cast<Long>(got.settled_s), test::envelope_below(poles, kind == Kind::lowpass, 1e-3L));
                expect_near(got, test::sampled_from_poles(poles, kind == Kind::lowpass, dt, samples_to(end, dt)), d, worst);
            }
    print("poles' residues", worst);
}

}  // namespace
