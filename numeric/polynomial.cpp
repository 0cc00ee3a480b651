#include "numeric/polynomial.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quelvane {

namespace {

// The degree without leading zeros.
Polynomial trimmed(Polynomial p) {
    while (p.degree > 0 && p.c[p.degree] == 0.0) --p.degree;
    return p;
}

Complex square_root(Complex z) {
    const double r = magnitude(z);
    const double re = std::sqrt((r + z.real()) / 2), im = std::sqrt((r - z.real()) / 2);
    return {re, z.imag() < 0 ? -im : im};
}

// The power of two nearest to the degree-th root of v, from its exponent.
double root_scale(double v, int degree) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    const int scaled = exponent / degree;
    return std::bit_cast<double>(static_cast<std::uint64_t>(scaled + 1023) << 52);
}

struct ComplexPolynomial {
    Complex c[Polynomial::most + 1];
    int degree = 0;
};

// Laguerre's method: converges to a root from almost any start, the root
// nearest to the start first, so deflation works upward from small roots.
Complex laguerre(const ComplexPolynomial& p, Complex x) {
    const int m = p.degree;
    constexpr double epsilon = std::numeric_limits<double>::epsilon();
    constexpr double fractions[] = {0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};
    for (int iteration = 1; iteration <= 80; ++iteration) {
        Complex b = p.c[m], d = 0, f = 0;
        double error = magnitude(b);
        const double size = magnitude(x);
        for (int j = m - 1; j >= 0; --j) {
            f = x * f + d;
            d = x * d + b;
            b = x * b + p.c[j];
            error = magnitude(b) + size * error;
        }
        if (magnitude(b) <= error * epsilon) return x;
        const Complex g = d / b;
        const Complex h = g * g - 2.0 * f / b;
        const Complex root = square_root(static_cast<double>(m - 1) * (static_cast<double>(m) * h - g * g));
        const Complex plus = g + root, minus = g - root;
        const Complex denominator = std::norm(plus) >= std::norm(minus) ? plus : minus;
        const Complex step = std::norm(denominator) > 0.0 ? static_cast<double>(m) / denominator
                                                           : std::polar(1.0 + size, static_cast<double>(iteration));
        const Complex next = x - step;
        if (next == x) return x;
        // Now and then a shorter step breaks a cycle.
        x = iteration % 10 != 0 ? next : x - fractions[iteration / 10 % 8] * step;
    }
    return x;
}

// Newton steps on the original polynomial, undoing what deflation lost;
// each kept only while it brings the value closer to zero.
Complex polished(const Polynomial& p, Complex x, int steps) {
    Evaluated at = evaluated_at(p, x);
    double residue = std::norm(at.value);
    for (int i = 0; i < steps && residue > 0.0; ++i) {
        if (at.slope == 0.0) break;
        const Complex next = x - at.value / at.slope;
        const Evaluated next_at = evaluated_at(p, next);
        const double next_residue = std::norm(next_at.value);
        if (next_residue >= residue) break;
        x = next;
        at = next_at;
        residue = next_residue;
    }
    return x;
}

// A root with a negligible imaginary part is real.
Complex made_real(Complex root) { return std::abs(root.imag()) <= 1e-12 * magnitude(root) ? root.real() : root; }

}  // namespace

Polynomial operator+(const Polynomial& a, const Polynomial& b) {
    Polynomial sum;
    sum.degree = std::max(a.degree, b.degree);
    for (int i = 0; i <= sum.degree; ++i) sum.c[i] = (i <= a.degree ? a.c[i] : 0.0) + (i <= b.degree ? b.c[i] : 0.0);
    return sum;
}

Polynomial operator-(const Polynomial& a, const Polynomial& b) {
    Polynomial negative = b;
    for (int i = 0; i <= b.degree; ++i) negative.c[i] = -b.c[i];
    return a + negative;
}

Polynomial operator*(const Polynomial& a, const Polynomial& b) {
    Polynomial product;
    product.degree = std::min(a.degree + b.degree, Polynomial::most);
    for (int i = 0; i <= a.degree; ++i)
        for (int j = 0; j <= b.degree && i + j <= Polynomial::most; ++j) product.c[i + j] += a.c[i] * b.c[j];
    return product;
}

Complex value_at(const Polynomial& p, Complex x) {
    Complex v = 0;
    for (int i = p.degree; i >= 0; --i) v = v * x + p.c[i];
    return v;
}

int roots_of(const Polynomial& original, Complex* roots) {
    const Polynomial p = trimmed(original);
    if (p.degree == 0) return 0;
    // In a variable scaled to the roots' geometric mean, so that the
    // coefficients of a filter's polynomial come near one.
    const double scale = p.c[0] != 0.0 ? root_scale(std::abs(p.c[0] / p.c[p.degree]), p.degree) : 1.0;
    ComplexPolynomial rest;
    rest.degree = p.degree;
    double power = 1;
    for (int i = 0; i <= p.degree; ++i, power *= scale) rest.c[i] = p.c[i] * power;
    for (int i = 0; i <= p.degree; ++i) rest.c[i] /= rest.c[p.degree];
    for (int found = 0; found < p.degree; ++found) {
        const Complex root = laguerre(rest, 0.0);
        roots[found] = root * scale;
        // Deflate: divide the rest by (x - root).
        Complex carry = rest.c[rest.degree];
        for (int j = rest.degree - 1; j >= 0; --j) {
            const Complex coefficient = rest.c[j];
            rest.c[j] = carry;
            carry = coefficient + carry * root;
        }
        --rest.degree;
    }
    for (int i = 0; i < p.degree; ++i) roots[i] = made_real(polished(p, roots[i], 4));
    return p.degree;
}

Complex root_near(const Polynomial& p, Complex start) { return made_real(polished(p, start, 30)); }

}  // namespace quelvane
