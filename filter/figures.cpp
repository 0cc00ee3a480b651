/*
 * Reduces a denominator's roots to frequencies in hertz and a Q: figures_from_roots sorts them,
 * drops the surplus, sets aside a three-pole section's real pole and hands the other two to
 * pair_figures.
 */
#include "filter/figures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numeric/elementary.h"

namespace quelvane {

namespace {

// Logarithmic, so half and twice a frequency are equally far.
double ratio_distance(double a, double b) { return std::abs(math::log(a / b)); }

}  // namespace

Figures pair_figures(double product, double sum, double scale_hz) {
    const double w0 = std::sqrt(std::abs(product));
    Figures f;
    f.f0_hz = w0 * scale_hz;
    // Poles in the left half-plane have a negative sum: -1 + j and -1 - j give product 2, sum -2
    // and Q = 1.414 / 2 = 0.707.
    f.q = w0 / -sum;
    return f;
}

Figures pair_figures(Complex a, Complex b, double scale_hz) { return pair_figures(magnitude(a * b), (a + b).real(), scale_hz); }

int real_pole_among(const Complex roots[3], double scale_hz, const Figures* reference) {
    // Three real roots fail this test and go on to the comparison with the reference.
    for (int i = 0; i < 3; ++i)
        if (roots[i].imag() == 0.0 && (roots[(i + 1) % 3].imag() != 0.0 || roots[(i + 2) % 3].imag() != 0.0)) return i;
    int real = 0;
    if (reference != nullptr)
        for (int i = 1; i < 3; ++i)
            if (ratio_distance(magnitude(roots[i]) * scale_hz, reference->pole_hz) <
                ratio_distance(magnitude(roots[real]) * scale_hz, reference->pole_hz))
                real = i;
    return real;
}

Figures figures_from_roots(const Polynomial& d, int order, double scale_hz, const Figures* reference, double* real_pole) {
    Complex roots[Polynomial::most];
    const int count = roots_of(d, roots);
    // Ascending by squared magnitude, so that cutting to the order drops the farthest.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && std::norm(roots[j]) < std::norm(roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
    const int kept = std::min(count, order);
    const int real = kept == 3 ? real_pole_among(roots, scale_hz, reference) : -1;
    Complex pair[2];
    int paired = 0;
    for (int i = 0; i < kept && paired < 2; ++i)
        if (i != real) pair[paired++] = roots[i];
    Figures f;
    if (paired == 2) f = pair_figures(pair[0], pair[1], scale_hz);
    // With two poles real is -1, and *real_pole keeps its old value.
    if (real >= 0) {
        f.pole_hz = magnitude(roots[real]) * scale_hz;
        if (real_pole != nullptr) *real_pole = roots[real].real();
    }
    return f;
}

}  // namespace quelvane
