// The elementary functions the program's figures go through, from + - * /
// and the square root alone: the C libraries' versions differ in the last
// bit between platforms (glibc's and the Windows runtime's do), and a last
// bit can straddle the rounding of a printed figure. These give the same
// bits everywhere.
#pragma once

#include <cmath>

namespace quelvane::math {

// For now the library's own; each is replaced by one of ours.
inline double exp(double x) { return std::exp(x); }
inline double log(double x) { return std::log(x); }
inline double log10(double x) { return std::log10(x); }
inline double pow(double base, double exponent) { return std::pow(base, exponent); }
inline double sin(double x) { return std::sin(x); }
inline double cos(double x) { return std::cos(x); }
inline double atan2(double y, double x) { return std::atan2(y, x); }
inline double sinh(double x) { return std::sinh(x); }
inline double cosh(double x) { return std::cosh(x); }
inline double asinh(double x) { return std::asinh(x); }

}  // namespace quelvane::math
