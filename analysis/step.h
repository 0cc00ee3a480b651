// What the filter does with a step: its output for a unit step at its
// input, from the whole circuit's state equations (analysis/state_space.h)
// stepped by their exact propagator, with the design's op-amp, ideal or
// real. Poles that nearly coincide (a pair of Q 1/2, two sections' poles
// side by side, the op-amps' own) cost no digits, as partial fractions
// would.
#pragma once

#include <vector>

#include "filter/design.h"

namespace quelvane {

struct StepPoint {
    double t = 0;      // seconds
    double value = 0;  // volts, for a 1 V step
};

struct Step {
    // Evenly spaced from 0 (just after the step) to settled_s.
    std::vector<StepPoint> points;
    double final_value = 0;  // 1 for a low-pass design, 0 for a high-pass one, with an ideal op-amp
    // How far it swings past its final value, in percent of the step: a
    // low-pass design above it, a high-pass one (which starts at the step
    // and falls to 0) below it; 0 for one that never does.
    double overshoot_percent = 0;
    double settling_time_s = 0;  // the last time it is 1 % of the step or more from its final value
    double settled_s = 0;        // the same for 0.1 %
};

constexpr int default_step_points = 1000;

// Nothing (no points, every figure 0) for a design without sections, one
// whose circuit has no solution, or one whose response does not die away.
Step step_response(const Design& design, int points = default_step_points);

}  // namespace quelvane
