#include "poles.h"

#include <cmath>
#include <numbers>

namespace test {

// All roots of c[0] + c[1] s + ... + c[d] s^d, by Durand-Kerner iteration.
Poles roots(const std::vector<double>& coefficients) {
    const int degree = static_cast<int>(coefficients.size()) - 1;
    std::vector<Complex> monic(coefficients.size());
    for (int i = 0; i <= degree; ++i) monic[i] = coefficients[i] / coefficients[degree];
    auto value = [&](Complex s) {
        Complex v = 0;
        for (int i = degree; i >= 0; --i) v = v * s + monic[i];
        return v;
    };
    double scale = std::pow(std::abs(monic[0]), 1.0 / degree);
    Poles z(degree);
    for (int i = 0; i < degree; ++i) z[i] = scale * std::polar(1.0, 0.4 + 2 * std::numbers::pi * i / degree);
    // A sweep that moves no root leaves every later one the same: the end.
    bool moved = true;
    for (int iteration = 0; iteration < 2000 && moved; ++iteration) {
        moved = false;
        for (int i = 0; i < degree; ++i) {
            Complex d = 1;
            for (int j = 0; j < degree; ++j)
                if (j != i) d *= z[i] - z[j];
            const Complex next = z[i] - value(z[i]) / d;
            moved = moved || next != z[i];
            z[i] = next;
        }
    }
    return z;
}

namespace {

using Quad = __float128;

// Newton's steps on theta, highest power last, all in quadruple precision.
Complex polished(const std::vector<Quad>& theta, Complex start) {
    Quad re = start.real(), im = start.imag();
    for (int step = 0; step < 12; ++step) {
        Quad value_re = theta.back(), value_im = 0, slope_re = 0, slope_im = 0;
        for (int k = static_cast<int>(theta.size()) - 2; k >= 0; --k) {
            const Quad next_slope_re = slope_re * re - slope_im * im + value_re;
            slope_im = slope_re * im + slope_im * re + value_im;
            slope_re = next_slope_re;
            const Quad next_value_re = value_re * re - value_im * im + theta[k];
            value_im = value_re * im + value_im * re;
            value_re = next_value_re;
        }
        const Quad norm = slope_re * slope_re + slope_im * slope_im;
        if (value_re == 0 && value_im == 0) break;
        re -= (value_re * slope_re + value_im * slope_im) / norm;
        im -= (value_im * slope_re - value_re * slope_im) / norm;
    }
    return {static_cast<double>(re), static_cast<double>(im)};
}

double factorial(int m) { return m <= 1 ? 1 : m * factorial(m - 1); }

}  // namespace

// Chebyshev type I poles, ripple band edge at 1 rad/s; ripple 0 gives Butterworth.
Poles chebyshev_poles(int n, double ripple_db) {
    using Long = long double;
    Long sh = 1, ch = 1;
    if (ripple_db > 0) {
        const Long epsilon = std::sqrt(std::expm1(std::log(Long{10}) * ripple_db / 10));
        const Long v = std::asinh(1 / epsilon) / n;
        sh = std::sinh(v);
        ch = std::cosh(v);
    }
    Poles poles;
    for (int j = 1; j <= n; ++j) {
        const Long theta = (2 * j - 1) * std::numbers::pi_v<Long> / (2 * n);
        poles.emplace_back(static_cast<double>(-sh * std::sin(theta)), static_cast<double>(ch * std::cos(theta)));
    }
    return poles;
}

// Roots of the reverse Bessel polynomial, theta[k] = (2n - k)! / (2^(n-k)
// k! (n-k)!): group delay 1 s at DC. The integers are exact in quadruple
// precision (below 2^113 through order 20).
Poles bessel_poles(int n) {
    std::vector<double> theta(n + 1);
    for (int j = 0; j <= n; ++j)
        theta[j] = factorial(2 * n - j) / (std::pow(2.0, n - j) * factorial(j) * factorial(n - j));
    std::vector<Quad> exact(n + 1);
    exact[n] = 1;
    for (int k = n; k >= 1; --k) exact[k - 1] = exact[k] * ((2 * n - k + 1) * k) / (2 * (n - k + 1));
    Poles poles = roots(theta);
    for (Complex& s : poles) s = polished(exact, s);
    return poles;
}

double ripple_of(int p) {
    constexpr double ripples[] = {0, 0, 0.25, 0.5, 1.0, 2.0};
    return ripples[p];
}

const char* family_option(int p) {
    constexpr const char* options[] = {"--butterworth",   "--bessel",        "--chebyshev=0.25",
                                       "--chebyshev=0.5", "--chebyshev=1", "--chebyshev=2"};
    return options[p];
}

Poles reference_poles(int p, int n) { return p == 1 ? bessel_poles(n) : chebyshev_poles(n, ripple_of(p)); }

}  // namespace test
