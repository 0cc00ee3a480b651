// Real polynomials of low degree, c[0] + c[1] x + ... + c[degree] x^degree,
// in fixed storage: the transfer functions of the filter's sections.
#pragma once

#include <cmath>
#include <complex>

namespace quelvane {

using Complex = std::complex<double>;

struct Polynomial {
    static constexpr int most = 6;
    double c[most + 1] = {};
    int degree = 0;
};

constexpr Polynomial constant(double value) { return {{value}, 0}; }
constexpr Polynomial monomial(double value) { return {{0, value}, 1}; }  // value times x

Polynomial operator+(const Polynomial& a, const Polynomial& b);
Polynomial operator-(const Polynomial& a, const Polynomial& b);
Polynomial operator*(const Polynomial& a, const Polynomial& b);

Complex value_at(const Polynomial& p, Complex x);

// The value and the derivative's value, by Horner's rule in one pass.
struct Evaluated {
    Complex value, slope;
};
Evaluated evaluated_at(const Polynomial& p, Complex x);

// |z| from the square root alone: the library's complex functions guard
// against overflow far beyond a filter's numbers, at a high price.
inline double magnitude(Complex z) { return std::sqrt(std::norm(z)); }

// Writes the degree roots of p to roots and returns their number (less than
// the degree only for a zero leading coefficient). Each is polished against
// p itself, and a root with a negligible imaginary part is made real.
int roots_of(const Polynomial& p, Complex* roots);

// The root Newton's method reaches from start: the one a root moves to when
// the polynomial changes a little.
Complex root_near(const Polynomial& p, Complex start);

}  // namespace quelvane
