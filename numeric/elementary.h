// The elementary functions the program's figures go through, from + - * /
// and the square root alone: the C libraries' versions differ in the last
// bit between platforms (glibc's and the Windows runtime's do), and a last
// bit can straddle the rounding of a printed figure. These give the same
// bits everywhere, each within an ulp of the true value, with C's results
// for zeros, infinities and NaNs.
#pragma once

// The exact functions (sqrt, fabs, floor and the like) come from the C++
// library as ever, and with this header.
#include <cmath>

#include "numeric/logarithm.h"

namespace quelvane::math {

double exp(double x);
inline double log(double x) { return natural_log(x); }
// Exact for the exact powers of ten: log10(1000) is 3.
double log10(double x);
// For a negative base, C's results (an integer exponent's sign, otherwise
// NaN). pow(10, k) for an integer k is the double nearest to 10^k.
double pow(double base, double exponent);
// Any finite argument, however large, is reduced exactly enough by pi/2.
double sin(double x);
double cos(double x);
double atan2(double y, double x);
double sinh(double x);
double cosh(double x);
double asinh(double x);

}  // namespace quelvane::math
