// What a section's poles realize, worked out the one way every part of the
// program uses: the natural frequency and Q of its pole pair (which may be
// two real poles) and a three-pole section's real pole.
#pragma once

#include "numeric/polynomial.h"

namespace quelvane {

struct Figures {
    double pole_hz = 0;  // three-pole sections only
    double f0_hz = 0;
    double q = 0;
};

// A pair's figures from the product and the sum of its two poles, in the
// unit that scale_hz turns into hertz.
Figures pair_figures(double product, double sum, double scale_hz);
Figures pair_figures(Complex a, Complex b, double scale_hz);

// Which of a three-pole section's poles is its real one: the real one
// beside a complex pair; when all three are real, the one nearest to the
// reference's real pole (the first without one).
int real_pole_among(const Complex roots[3], double scale_hz, const Figures* reference);

// The figures of a section's denominator from all of its roots: its
// order's worth of them nearest to zero (a single-pole op-amp adds one more,
// the farthest). The real pole, in x, to real_pole when asked.
Figures figures_from_roots(const Polynomial& denominator, int order, double scale_hz, const Figures* reference,
                           double* real_pole = nullptr);

}  // namespace quelvane
