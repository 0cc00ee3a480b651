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

// Chebyshev type I poles, ripple band edge at 1 rad/s; ripple 0 gives Butterworth.
Poles chebyshev_poles(int n, double ripple_db) {
    double sh = 1, ch = 1;
    if (ripple_db > 0) {
        const double epsilon = std::sqrt(std::pow(10.0, ripple_db / 10) - 1);
        const double v = std::asinh(1 / epsilon) / n;
        sh = std::sinh(v);
        ch = std::cosh(v);
    }
    Poles poles;
    for (int j = 1; j <= n; ++j) {
        const double theta = (2 * j - 1) * std::numbers::pi / (2 * n);
        poles.emplace_back(-sh * std::sin(theta), ch * std::cos(theta));
    }
    return poles;
}

double factorial(int m) { return m <= 1 ? 1 : m * factorial(m - 1); }

// Roots of the reverse Bessel polynomial: group delay 1 s at DC.
Poles bessel_poles(int n) {
    std::vector<double> theta(n + 1);
    for (int j = 0; j <= n; ++j)
        theta[j] = factorial(2 * n - j) / (std::pow(2.0, n - j) * factorial(j) * factorial(n - j));
    return roots(theta);
}

}  // namespace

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
