// How far a free response may still stray after a time T: for the samples
// e(T + k h) = C Phi^k z of the scan,
//     max over k of e^2 <= sum over k of e^2 = z^T W z,
// with W the discrete observability Gramian, sum over k of Phi^kT C^T C
// Phi^k. Between samples a mode slow enough to outlive the fast ones turns
// by at most half a radian a step (analysis/step.cpp's pace), so its peak
// is within cos(1/4) of a sample's; a response whose state gives less than
// (0.95 band)^2 stays within the band for good.
#pragma once

#include <optional>

#include "analysis/propagator.h"

namespace quelvane {

// W for the output C over the propagator's step h, by doubling: W(2 k) =
// W(k) + Phi^kT W(k) Phi^k. None where the response does not die away.
std::optional<Square> tail_weight(const Vector& c, const Propagator& p);

// z^T W z.
double tail_bound(const Square& weight, const Vector& z);

// What the bound may be for a band: the margin for peaks between samples.
constexpr double peak_margin = 0.95;

}  // namespace quelvane
