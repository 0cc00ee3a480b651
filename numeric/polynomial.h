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

// a b and 1 / z without the library's guards against overflow and NaN,
// far beyond a filter's numbers, and its calls.
inline Complex plain_product(Complex a, Complex b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
inline Complex reciprocal(Complex z) {
    const double n = std::norm(z);
    return {z.real() / n, -z.imag() / n};
}

// The value and the derivative's value, by Horner's rule in one pass: of a
// Polynomial, or of any coefficients c[0] to c[degree] kept alike.
struct Evaluated {
    Complex value, slope;
};
template <class Coefficients>
Evaluated horner_at(const Coefficients& p, Complex x) {
    Evaluated e{p.c[p.degree], 0};
    for (int i = p.degree - 1; i >= 0; --i) {
        e.slope = plain_product(e.slope, x) + e.value;
        e.value = plain_product(e.value, x) + p.c[i];
    }
    return e;
}
inline Evaluated evaluated_at(const Polynomial& p, Complex x) { return horner_at(p, x); }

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
