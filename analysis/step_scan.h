// The scan of a step response: its state equations (analysis/state_space.h)
// as the error from the final value, stepped by their exact propagator from
// the step to where a bound says nothing after matters; between steps its
// extrema and its crossings of the settling bands found by halving the
// step on the propagators themselves.
#pragma once

#include <optional>

#include "analysis/propagator.h"
#include "analysis/state_space.h"
#include "filter/design.h"

namespace quelvane {

// The error from the final value, e = C z with z the state less its final
// one, in the states' time.
struct StepModel {
    StateSpace s;
    Vector slope;  // C A: e'
    Vector start;  // z just after the step
    double final_value = 0;
    bool lowpass = true;
};

// None where the design has no state equations or no final value.
std::optional<StepModel> step_model_of(const Design& design);

// Of the step: 1 % and 0.1 %.
constexpr double settling_bands[] = {0.01, 0.001};

// The last time the response is outside each band (0 for one it never
// leaves), and its farthest swing past the final value the sign's way (up
// for a low-pass design, down for a high-pass one), in the states' time.
struct StepScan {
    double settled[2] = {};
    double swing = 0;
};

// weight is the propagator's tail weight (analysis/tail.h).
StepScan scanned(const StepModel& m, const Propagator& p, const Square& weight);

}  // namespace quelvane
