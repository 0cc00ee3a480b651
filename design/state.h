// The design state, shared by the dialogue, the element calculation and the
// report. Program-wide and zero at start, like everything else in static storage.
#pragma once

#include <cstdint>

namespace quelvane {

inline std::int16_t t;  // filter type answer: 1 Butterworth, 2 Bessel, 3 Chebyshev
inline std::int16_t k;  // kind answer: 1 low-pass, 2 high-pass
inline std::int16_t n;  // order, 2..10
inline std::int16_t p;  // family row of fd, 0..5
inline float fc;        // cutoff, Hz
inline float r;         // equal resistor, ohms (low-pass)
inline float cp;        // equal capacitor, farads (high-pass)

// c[1]..c[n]: farads for a low-pass design, ohms for a high-pass one.
inline float c[11];

// In and out of calcul: the value to scale, then its mantissa and prefix.
inline float tm;
inline char u;

}  // namespace quelvane
