// A candidate section as the chooser measures it with a real op-amp: its
// transfer function with the op-amp's gain, bandwidth, output resistance and
// input capacitance, driven from an ideal source and loading nothing but
// its own inverting input; and, with an ideal op-amp, how fast a finite
// GBW would move its magnitude, which tells candidates that need less of an
// op-amp from those that need more.
#pragma once

#include "filter/denominator.h"
#include "filter/opamp.h"

namespace quelvane::choosing {

// H(x) = numerator / denominator, x = s / w, with the op-amp; with an ideal
// one, the section's own H (the denominator is then denominator_of's).
TransferFunction opamp_transfer(Kind kind, int order, const Values& values, double w, const OpAmp& opamp);

// |P(j x)|^2 from x squared, with real arithmetic alone.
double power_of(const Polynomial& p, double x2);

// How fast an op-amp's 1 / A0 and a finite GBW move ln |H|^2 at x, from
// gbw_term's P and the section's denominator D as opamp_transfer gives it
// with an ideal op-amp: -2 Re(P / D) and -2 Re(j x P / D).
struct Slopes {
    double gain = 0, gbw = 0;
};
Slopes slopes_at(const Polynomial& term, const Polynomial& denominator, double x2);

// The polynomial P of a section with an ideal op-amp such that, with a
// single-pole one of open-loop gain A0 and gain-bandwidth product GBW, its
// denominator is D + (1 / A0 + x eta) P with eta = w / (2 pi GBW).
Polynomial gbw_term(Kind kind, int order, const Values& values, double w);

}  // namespace quelvane::choosing
