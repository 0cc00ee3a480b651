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

// Four samples between each two of the program's points, and a tenth of a
// radian of the fastest of the design's own poles at most; from the step
// on to twice the program's settled time or, for residues, to where their
// envelope says the response has settled for good.
std::vector<Long> times_for(const Step& got, const std::vector<LongComplex>& fast, const std::vector<LongComplex>& design_poles,
                            Long end = 0) {
    Long fastest = 0;
    for (const LongComplex& p : design_poles) fastest = std::max(fastest, std::abs(p));
    const Long dt = std::min(static_cast<Long>(got.settled_s) / ((got.points.size() - 1) * 4), 0.1L / fastest);
    return test::sample_times(fast, dt, std::max(end, 2 * static_cast<Long>(got.settled_s)));
}

struct Worst {
    double value = 0, overshoot = 0, settling = 0, settled = 0;
};

// Every point within 0.1 % of the step, the overshoot within 0.01 points,
// each settling time within 0.5 %.
void expect_near(const Step& got, const test::Sampled& want, const Design& d, Worst& worst) {
    const std::string what = name_of(d);
    ASSERT_EQ(got.points.size(), static_cast<std::size_t>(default_step_points)) << what;
    for (std::size_t i = 0; i < got.points.size(); ++i)
        ASSERT_NEAR(got.points[i].t, got.settled_s * static_cast<double>(i) / (got.points.size() - 1), 1e-12 * got.settled_s) << what;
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
                const Long end = test::envelope_below(poles, kind == Kind::lowpass, 1e-3L);
                expect_near(got, test::sampled_from_poles(poles, kind == Kind::lowpass, times_for(got, poles, poles, end)), d, worst);
            }
    print("poles' residues", worst);
}

// Table designs, whose element values are the table's four figures in
// single precision, and the same designs with their parts moved by up to
// 5 % as a build's are: against the residues of the poles that each
// section's own nodal analysis finds in its parts.
TEST(StepResponse, AnyPartsGiveTheirOwnPolesResponse) {
    Worst worst;
    for (const Family& family : families)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (int order = 2; order <= 10; ++order)
                for (bool moved : {false, true}) {
                    Design d = design_of(family, kind, order, Synthesis::table);
                    for (int k = 0; moved && k < d.count; ++k)
                        for (Part* parts : {d.sections[k].series, d.sections[k].computed})
                            for (int i = 0; i < d.sections[k].order; ++i) parts[i].value *= 1 + 0.05 * std::sin(7.0 * (k * 6 + i) + order);
                    std::vector<LongComplex> poles;
                    for (const test::SectionCircuit& section : test::filter_of(d).sections)
                        for (const test::Complex& p : test::circuit_poles(section, 0)) poles.emplace_back(p);
                    const Step got = step_response(d);
                    const Long end = test::envelope_below(poles, kind == Kind::lowpass, 1e-3L);
                    expect_near(got, test::sampled_from_poles(poles, kind == Kind::lowpass, times_for(got, poles, poles, end)), d, worst);
                }
    print("sections' own poles", worst);
}

Design with_opamp(Design d, double gbw_hz, double rout, double cin) {
    d.opamp = {gbw_hz, 100, rout, cin};
    return d;
}

// Poles given as pairs (w0, Q) and a real pole, normalized.
struct Given {
    int order;
    double real_pole;
    std::vector<std::pair<double, double>> pairs;
};

std::vector<LongComplex> poles_of(const Given& g, Kind kind) {
    std::vector<LongComplex> normalized;
    if (g.order % 2 == 1) normalized.emplace_back(-g.real_pole, 0);
    for (const auto& [w0, q] : g.pairs) {
        const Long re = -static_cast<Long>(w0) / (2 * static_cast<Long>(q)), square = 1 - 1 / (4 * static_cast<Long>(q) * q);
        const Long im = static_cast<Long>(w0) * std::sqrt(std::max(square, 0.0L));
        normalized.emplace_back(re, im), normalized.emplace_back(re, -im);
    }
    const Long w = two_pi * static_cast<Long>(fc);
    std::vector<LongComplex> poles;
    for (const LongComplex& p : normalized) poles.push_back(kind == Kind::lowpass ? w * p : w / p);
    return poles;
}

Design design_from(const Given& g, Kind kind) {
    Prototype p;
    p.order = g.order;
    p.real_pole = g.real_pole;
    p.pairs = static_cast<int>(g.pairs.size());
    for (int i = 0; i < p.pairs; ++i) p.w0[i] = g.pairs[static_cast<std::size_t>(i)].first, p.q[i] = g.pairs[static_cast<std::size_t>(i)].second;
    NormalizedRow row;
    EXPECT_TRUE(normalized_row(p, row)) << "order " << g.order;
    return synthesized(asked_of(Family::butterworth, kind, g.order), row);
}

// Where partial fractions lose every digit: a pair of Q 1/2 (two poles in
// one), two sections alike, twenty poles in one, a real pole beside a
// pair, pairs a part in a million apart. Against the cascade's own state
// equations, section by section, stepped by their propagator; with a real
// op-amp, whose ten op-amps' poles crowd together too, against the whole
// circuit's.
TEST(StepResponse, PolesThatCoincideCostNoDigits) {
    std::vector<std::pair<double, double>> twenty(10, {1, 0.5}), near_twenty;
    for (int i = 0; i < 10; ++i) near_twenty.push_back({1 + 1e-6 * i, 0.5 + 1e-7 * i});
    const Given cases[] = {
        {2, 0, {{1, 0.5}}},
        {2, 0, {{1, 0.5 + 1e-9}}},
        {4, 0, {{1, 0.7}, {1, 0.7}}},
        {4, 0, {{1, 0.5}, {1, 0.5}}},
        {6, 0, {{1, 0.5}, {1 + 1e-6, 0.5000001}, {1.3, 2}}},
        {5, 1, {{1, 0.5}, {1, 0.5}}},
        {7, 0.6, {{1, 0.6}, {1, 0.6000001}, {1, 5}}},
        {20, 0, twenty},
        {20, 0, near_twenty},
    };
    Worst worst;
    for (const Given& g : cases)
        for (Kind kind : {Kind::lowpass, Kind::highpass}) {
            const Design d = design_from(g, kind);
            const std::vector<LongComplex> poles = poles_of(g, kind);
            const Step got = step_response(d);
            expect_near(got, test::sampled_from_states(test::cascade_states(poles, kind == Kind::lowpass), times_for(got, poles, poles)), d,
                        worst);
            const Design built = with_opamp(d, 1e6, 100, 5e-12);
            const test::States states = test::filter_states(test::filter_of(built));
            const Step real = step_response(built);
            expect_near(real, test::sampled_from_states(states, times_for(real, test::poles_of(states), poles)), built, worst);
        }
    print("coinciding poles", worst);
}

// A real op-amp: against the whole filter's own nodes and every op-amp's
// internal node, their state equations stepped by their propagator in
// long double. Without an input capacitance, an output resistance leaves
// the output node without a capacitor: the program solves for it, the
// tests' own equations (which need one) have a capacitance too small to
// matter, a hundredth of an attofarad.
TEST(StepResponse, ARealOpAmpGivesTheWholeCircuitsResponse) {
    struct Case {
        int order;
        double gbw, rout, cin;
    };
    const Case cases[] = {{2, 100e3, 100, 5e-12}, {3, 1e6, 0, 5e-12}, {8, 10e6, 100, 5e-12},
                          {9, 1e6, 0, 0}, {10, 100e3, 100, 5e-12}, {20, 1e6, 100, 5e-12}};
    Worst worst;
    for (const Family& family : families)
        for (Kind kind : {Kind::lowpass, Kind::highpass})
            for (const Case& c : cases) {
                const Design d = with_opamp(design_of(family, kind, c.order), c.gbw, c.rout, c.cin);
                const test::States states = test::filter_states(test::filter_of(d));
                const Step got = step_response(d);
                expect_near(got, test::sampled_from_states(states, times_for(got, test::poles_of(states), family_poles(d))), d, worst);
            }
    print("whole circuit", worst);
}

// At DC no current flows in a low-pass design's resistors: each follower
// gives A0 / (1 + A0) of its input. A high-pass design's capacitors block.
Long final_value_of(const Design& d) {
    if (d.kind == Kind::highpass) return 0;
    if (d.opamp.ideal()) return 1;
    const Long a0 = std::pow(10.0L, static_cast<Long>(d.opamp.gain_db) / 20);
    return std::pow(a0 / (1 + a0), static_cast<Long>(d.count));
}

// ngspice's transient analysis of the tests' own netlist, the input a step
// of a picosecond's rise, sampled every eighth of the program's spacing.
test::Sampled simulated_step(const Design& d, const Step& got) {
    const double dt = got.settled_s / (8.0 * (default_step_points - 1));
    char control[200];
    std::snprintf(control, sizeof control, "tran %.17g %.17g 0 %.17g uic\nlinearize v(out)\nwrdata @DATA@ v(out)", dt, got.settled_s * 1.25, dt);
    std::string netlist = test::netlist_of(test::filter_of(d), control);
    const std::string source = "vin in 0 dc 0 ac 1\n";
    netlist.replace(netlist.find(source), source.size(), "vin in 0 pwl(0 0 1e-12 1)\n.options reltol=1e-7 abstol=1e-15 vntol=1e-10\n");
    test::Sampled s;
    for (const std::vector<double>& row : test::simulate_table(netlist))
        if (row.size() >= 2) s.t.push_back(row[0]), s.value.push_back(row[1]);
    // Slopes by central differences, for Hermite's cubic between samples.
    for (std::size_t k = 0; k < s.t.size(); ++k) {
        const std::size_t before = k > 0 ? k - 1 : 0, after = std::min(k + 1, s.t.size() - 1);
        s.slope.push_back((s.value[after] - s.value[before]) / (s.t[after] - s.t[before]));
    }
    s.final = final_value_of(d);
    return s;
}

// Against ngspice, where the tests' own equations cannot go: an output
// resistance without an input capacitance, whose output node has no
// capacitor (and so follows the step at once, in part: the point at the
// step is the program's alone).
TEST(StepResponse, NgspiceTransientAgrees) {
    const Design designs[] = {with_opamp(design_of(Family::chebyshev_1_db, Kind::lowpass, 5), 1e6, 100, 0),
                              with_opamp(design_of(Family::butterworth, Kind::lowpass, 6), 100e3, 100, 0),
                              with_opamp(design_of(Family::bessel, Kind::highpass, 3), 100e3, 100, 0),
                              with_opamp(design_of(Family::chebyshev_half_db, Kind::highpass, 9), 10e6, 50, 0),
                              with_opamp(design_of(Family::chebyshev_2_db, Kind::lowpass, 4), 100e3, 100, 5e-12),
                              design_of(Family::butterworth, Kind::highpass, 6)};
    double worst = 0;
    for (const Design& d : designs) {
        const Step got = step_response(d);
        const test::Sampled want = simulated_step(d, got);
        ASSERT_GT(want.t.size(), 8u * (default_step_points - 1)) << name_of(d);
        double apart = 0;
        for (std::size_t i = 1; i < got.points.size(); ++i)
            apart = std::max(apart, std::abs(got.points[i].value - static_cast<double>(test::value_at(want, got.points[i].t))));
        EXPECT_LE(apart, 1e-3) << name_of(d);
        EXPECT_NEAR(got.final_value, static_cast<double>(want.final), 1e-12) << name_of(d);
        worst = std::max(worst, apart);
        const test::StepFigures f = test::figures_of(want, d.kind == Kind::lowpass);
        EXPECT_NEAR(got.overshoot_percent, f.overshoot_percent, 0.01) << name_of(d);
        EXPECT_NEAR(got.settling_time_s, f.settling, 0.005 * f.settling) << name_of(d);
        EXPECT_NEAR(got.settled_s, f.settled, 0.005 * f.settled) << name_of(d);
    }
    std::printf("ngspice: value %.3g\n", worst);
}

}  // namespace
