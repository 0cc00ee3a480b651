// The exact propagator of x' = A x over a step, e^{A h}: a state one step
// on is the propagator times the state, whatever the poles, near each other
// or not. Kept as e^{A h} - I, which holds the small changes of the slow
// states that adding one would round away.
#pragma once

#include <vector>

#include "analysis/dense.h"

namespace quelvane {

// e^{A t} - I: a Taylor series where |A t| is at most 1/4, squared back up.
Square exponential_less_one(const Square& a, double t);

// The propagators over h, h/2, ... h/2^levels, each the square of the next:
// a step can be halved and halved again, exactly, down to where the series
// takes over.
struct Propagator {
    double h = 0;
    int levels = 0;
    std::vector<Square> less_one;  // [j]: e^{A h / 2^j} - I
};

// At least least_levels halvings, and as many more as bring |A| h / 2^levels
// to 1/4.
Propagator propagator_of(const Square& a, double h, int least_levels);

}  // namespace quelvane
