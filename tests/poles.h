// The mathematics the design is checked against, worked out here on its
// own: the poles of each family, and polynomial roots.
#pragma once

#include <complex>
#include <vector>

namespace test {

using Complex = std::complex<double>;
using Poles = std::vector<Complex>;

// All roots of c[0] + c[1] s + ... + c[d] s^d, by Durand-Kerner iteration.
Poles roots(const std::vector<double>& coefficients);

// The low-pass poles of family p (as the table's index: 0 Butterworth, 1
// Bessel, 2 to 5 Chebyshev 0.25, 0.5, 1 and 2 dB) and order n, for a
// reference frequency of 1 rad/s: the -3 dB point (Butterworth), the edge of
// the ripple band (Chebyshev), a group delay of 1 s at DC (Bessel).
Poles reference_poles(int p, int n);

// Chebyshev type I poles of any order and ripple, the ripple band's edge at
// 1 rad/s, in long double; ripple 0 gives Butterworth.
Poles chebyshev_poles(int n, double ripple_db);

// The roots of the reverse Bessel polynomial of order n (to 20 and more),
// polished in quadruple precision on its exact coefficients: at order 20
// double precision alone gets them to 1e-6.
Poles bessel_poles(int n);

// The family's ripple in dB; 0 for Butterworth and Bessel.
double ripple_of(int p);

// The command-line option that chooses family p.
const char* family_option(int p);

}  // namespace test
