// The whole filter as state equations, for its response in time: every
// section's parts and op-amp (ideal, or A(s) = A0 / (1 + s A0 / (2 pi GBW))
// behind Rout with Cin at each input), each section loading the one before
// it, as analysis/circuit.h has the circuit. The nodal equations
//     E v' + G v = b u + e u'
// have algebraic rows (an ideal op-amp's v(o) = v(p), a node no capacitor
// touches); they are solved for, leaving one state for each pole of the
// whole circuit, the op-amps' own included.
#pragma once

#include <optional>

#include "analysis/dense.h"
#include "filter/design.h"

namespace quelvane {

// For a unit step at the input, at t = 0: the capacitors that join the
// input make the states jump, then
//     x' = A x + B,  y = C x + D,
// t in units of 1 / (2 pi scale_hz), the design's table cutoff, so that the
// slow poles are near one.
struct StateSpace {
    Square a;
    Vector b, c, jump;
    double d = 0;
    double time_unit_s = 1;  // seconds in the states' unit of time
};

// None for a part of no value (or infinite, or not a number) and where the
// equations have no solution, values so far apart that elimination finds
// none.
std::optional<StateSpace> state_space_of(const Design& design);

}  // namespace quelvane
