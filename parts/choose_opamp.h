// A candidate section as the chooser measures it with a real op-amp: its
// transfer function with the op-amp's gain, bandwidth, output resistance and
// input capacitance, driven from an ideal source and loading nothing but
// its own inverting input; and, with an ideal op-amp, how fast a finite
// GBW would move its magnitude, which tells candidates that need less of an
// op-amp from those that need more.
#pragma once

#include "filter/denominator.h"
#include "filter/opamp.h"

#include <vector>

namespace quelvane::choosing {

// The op-amp's figures as the section's equations take them, its gain's
// reciprocal worked out once.
struct OpAmpTerms {
    bool ideal = true;
    double inverse_gain = 0, gbw_hz = 0, output_ohm = 0, input_f = 0;
};
OpAmpTerms terms_of(const OpAmp& opamp);

// H(x) = numerator / denominator, x = s / w, with the op-amp; with an ideal
// one, the section's own H (the denominator is then denominator_of's).
TransferFunction opamp_transfer(Kind kind, int order, const Values& values, double w, const OpAmpTerms& opamp);
inline TransferFunction opamp_transfer(Kind kind, int order, const Values& values, double w, const OpAmp& opamp) {
    return opamp_transfer(kind, order, values, w, terms_of(opamp));
}

// What the section realizes with the op-amp, in the unit of x: its roots
// followed by Newton's method from those of ideal, its shape with an ideal
// op-amp; false where they cannot be told apart.
bool shape_with_opamp(Kind kind, int order, const Values& values, double w, const OpAmpTerms& opamp,
                      const Shape& ideal, Shape& out);

// |P(j x)|^2 from x squared, with real arithmetic alone.
double power_of(const Polynomial& p, double x2);

// The same and P(jx) itself, its coefficients sorted once for many points:
// P(jx) = E(x^2) + j x O(x^2), each with the signs of j's powers.
struct OnAxis {
    double even[4] = {}, odd[3] = {};

    explicit OnAxis(const Polynomial& p);
    double e(double x2) const { return ((even[3] * x2 + even[2]) * x2 + even[1]) * x2 + even[0]; }
    double o(double x2) const { return (odd[2] * x2 + odd[1]) * x2 + odd[0]; }
    double squared_at(double x2) const {
        const double real = e(x2), imaginary = o(x2);
        return real * real + x2 * imaginary * imaginary;
    }
    Complex value_at(double x, double x2) const { return {e(x2), x * o(x2)}; }
};

// A section's ports with the op-amp: its output's Thevenin impedance (its
// input driven from an ideal source) and its input's admittance (its output
// loading nothing), in ohms and siemens. Driven from the one before, a
// section's output and the next one's input make the cascade's |H|^2 that
// of the two alone over |1 + Z_out Y_in|^2, to first order in the loading
// beyond. The output's at the points output_points of x (and x^2), the
// input's at input_points: indices into them.
void ports_at(Kind kind, int order, const Values& values, double w, const OpAmpTerms& opamp, const double* x,
              const double* x2, const std::vector<int>& output_points, Complex* outputs,
              const std::vector<int>& input_points, Complex* inputs);

// |1 + z y|^2: what the loading divides |H|^2 by.
inline double loaded(Complex z, Complex y) {
    const double real = 1 + z.real() * y.real() - z.imag() * y.imag();
    const double imaginary = z.real() * y.imag() + z.imag() * y.real();
    return real * real + imaginary * imaginary;
}

// How fast an op-amp's 1 / A0 and a finite GBW move ln |H|^2 at x, from
// gbw_term's P and the section's denominator D as opamp_transfer gives it
// with an ideal op-amp: -2 Re(P / D) and -2 Re(j x P / D).
struct Slopes {
    double gain = 0, gbw = 0;
};
Slopes slopes_at(const OnAxis& term, const OnAxis& denominator, double x2);

// The polynomial P of a section with an ideal op-amp such that, with a
// single-pole one of open-loop gain A0 and gain-bandwidth product GBW, its
// denominator is D + (1 / A0 + x eta) P with eta = w / (2 pi GBW).
Polynomial gbw_term(Kind kind, int order, const Values& values, double w);

}  // namespace quelvane::choosing
