// How far a free response may still stray: for e(t) = C e^{A t} z,
//     sup over t >= 0 of e(t)^2 <= 2 sqrt(E0 E1) <= w E0 + E1 / w
// for any w > 0, with E0 and E1 the energies of e and e' over t >= 0 (e^2
// is minus the integral of 2 e e' to infinity; then Cauchy and Schwarz).
// Both are quadratic forms in z, so the bound is z^T W z with W the
// observability Gramian of the two outputs: a response whose state gives
// less than a band squared stays within the band for good.
#pragma once

#include <optional>

#include "analysis/propagator.h"

namespace quelvane {

// W for the output C and its slope C A, the slope's weight 1 / w^2 of the
// output's (w the slow poles' size); none where the response does not die
// away. From the series at the propagator's finest step, then doubled
// step by step: W(2 t) = W(t) + Phi(t)^T W(t) Phi(t).
std::optional<Square> tail_weight(const Square& a, const Vector& c, const Vector& slope, double w, const Propagator& p);

// z^T W z.
double tail_bound(const Square& weight, const Vector& z);

}  // namespace quelvane
