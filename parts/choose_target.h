// What the parts chooser measures a candidate section against: the exact
// section's denominator and figures, and its magnitude at the pass band's
// points. A candidate's magnitude beside it is a power ratio at each point;
// its deviation, the largest ratio either way, stays a ratio (of at least
// one) until it is written in dB, so that only arithmetic decides.
#pragma once

#include <cmath>
#include <vector>

#include "filter/denominator.h"
#include "filter/opamp.h"
#include "parts/choose_opamp.h"
#include "analysis/response.h"

namespace quelvane::choosing {

constexpr int points = pass_band_points;
constexpr double unbounded = 1e300;
// 1e-9 dB as a ratio of powers, 10^(1e-10): deviations closer than this
// are a tie.
constexpr double tie = 1 + 2.302585092994046e-10;

struct Target {
    Kind kind = Kind::lowpass;
    int order = 2;
    double w = 1;  // rad/s of the unit of x
    Values values;
    Denominator denominator;
    double inverse[4] = {};  // of its coefficients
    Shape shape;
    // The pass band's points in the order place_points gives them: x
    // squared and the exact |D(jx)|^2 there.
    double x[points] = {}, x2[points] = {};
    double power[points] = {};
    // A candidate's first-order deviation from its coefficients' relative
    // changes: the fractional changes of f0, Q and pole they make (rows),
    // each weighted by the most it moves ln |H|^2 in the pass band.
    double figure_change[3][3] = {};
    double weight[3] = {};
    // What a candidate is measured with: with an ideal op-amp its
    // denominator against the target's own; with a real one, its whole
    // transfer function with it against the exact section's |H|^2.
    OpAmp opamp;
    OpAmpTerms terms;  // the op-amp's, for the candidates' equations
    double exact_power[points] = {};  // the exact section's |H|^2 at x2
    double reference[points] = {};    // what a candidate's |H|^2 is measured against
    // Around parts compensated for the op-amp: each candidate's other parts
    // solved so that, alone with the op-amp, it has the shape the
    // compensated section has alone (in the cascade, the exact one), and
    // measured against the compensated section alone.
    bool compensating = false;
    Shape exact_shape;
    // Where its loading of a section beside it, or theirs of it, is worth
    // following candidate by candidate: the points of the junction before
    // it and of the one after it (indices into x).
    std::vector<int> before_points, after_points;
};

// The target of an exact section, and how much a change of its figures
// moves its magnitude at each of the pass band's points hz; false when a
// part is not positive and finite.
bool target_of(const Section& section, const double hz[points], Target& target, double sensitivity[points]);

// Gives every target the pass band's points in one order (so that ratios
// multiply point by point), where any section is most sensitive first (so
// that a measurement that cannot win stops early), and writes them in that
// order to placed. sensitivity holds each target's points after another's.
void place_points(std::vector<Target>& targets, const std::vector<double>& sensitivity, const double hz[points],
                  double placed[points]);

// Candidates to be measured with a real op-amp, against the exact section
// (the target's own, or the one it was compensated from), or where the
// target's parts are compensated, against them.
void measure_with(Target& target, const OpAmp& opamp, const Section& exact, bool compensating);

// The deviation of a denominator from the target, its ratios written as
// far as they are worked out; unbounded as soon as it passes limit.
double worst_of(const Target& target, const Denominator& d, double ratios[points], double limit = unbounded);

// Marks the targets whose loading of each other, as their own parts give
// it, moves |H|^2 by more than a part in 10^5 at some point, and the points
// where it does.
void mark_loading(std::vector<Target>& targets);

// A candidate's deviation as the target measures it: its denominator's
// (worst_of) with an ideal op-amp, its transfer function's with a real one.
double measured(const Target& target, const Values& candidate, double ratios[points], double limit = unbounded);

// A first-order estimate of a denominator's deviation from its f0, Q and
// pole changes: to rank candidates before measuring any. Beside wanted,
// where a candidate has a target of its own.
double proxy_of(const Target& target, const Denominator& d);
double proxy_of(const Target& target, const Denominator& d, const Denominator& wanted);
// The same beside the reciprocals of the coefficients of the one wanted.
double proxy_with(const Target& target, const Denominator& d, const double inverse[4]);

// Fractional changes of f0, Q and the real pole (0 without one).
void figure_changes(const Shape& moved, const Shape& from, double changes[3]);

}  // namespace quelvane::choosing
