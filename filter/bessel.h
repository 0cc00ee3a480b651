// The Bessel prototype's poles: the roots of the reverse Bessel polynomial,
// whose group delay at DC is 1 s.
#pragma once

namespace quelvane {

// A pole at s = -sigma + j omega.
struct Pole {
    double sigma = 0, omega = 0;
};

// The (order + 1) / 2 poles of order 1 to 20 with omega >= 0, the real one
// last for an odd order, each within about an ulp of the exact root.
int bessel_poles(int order, Pole* poles);

}  // namespace quelvane
