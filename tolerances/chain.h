// A build whose sections load each other, through the op-amp's output
// resistance, evaluated as the product of the sections' chain matrices
// (filter/section.h): on the imaginary axis a chunk of points at a time, in
// loops over the points that the compiler vectorizes, and anywhere in the
// complex plane with the derivative, for the poles. Real arithmetic on
// each entry's even and odd parts, so that the band's lanes
// (tolerances/lanes.cpp) can repeat it operation for operation, to the bit.
#pragma once

#include "tolerances/build.h"

namespace quelvane {

// p(jx) = e(u) + j x o(u), u = x^2: e from p's even coefficients, o from
// its odd ones, signs alternating (c0, -c2, c4, -c6; c1, -c3, c5).
struct EvenOdd {
    double even[4] = {}, odd[3] = {};
    int degree = 0;
};
EvenOdd even_odd_of(const Polynomial& p);

// The entries of each section's matrix, its divisor, and their
// derivatives in x, as the evaluations take them.
struct Chain {
    struct Section {
        EvenOdd a, b, c, d, divisor;
        EvenOdd slopes[5];  // a', b', c', d', divisor'
        ChainMatrix matrix;
    };
    Section sections[most_sections];
    int count = 0;
};

Chain chain_of(const Build& build);

// At x_k (u_k its square, as x_k x_k), for k < count: the product of the
// divisors' norms and the norm of the chain's first entry, whose ratio is
// |H(j x_k)|^2.
void chain_norms(const Chain& chain, const double* x, const double* u, int count, double* numerators,
                 double* denominators);
double chain_power(const Chain& chain, double x);

// The group delay at x, in seconds for the design's scale_hz:
// Re(D'/D) less each divisor's Re(N'/N), over 2 pi scale_hz.
double chain_delay(const Chain& chain, double x, double scale_hz);

// The chain's first entry D(x), whose zeros are the whole circuit's
// poles, and its derivative, at any complex x.
Evaluated chain_determinant(const Chain& chain, Complex x);

}  // namespace quelvane
