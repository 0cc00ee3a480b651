#include "filter/prototype.h"

#include <cmath>
#include <numbers>

#include "filter/bessel.h"
#include "numeric/elementary.h"

namespace quelvane {

namespace {

// e^x - 1 without the cancellation of a small x (Kahan's way): the error
// of u = e^x is divided out again by log u.
double exp_minus_one(double x) {
    const double u = math::exp(x);
    if (u == 1.0) return x;
    return (u - 1) * x / math::log(u);
}

// Butterworth's and Chebyshev's poles lie on an ellipse: -sinh(v) sin(theta)
// + j cosh(v) cos(theta) with theta = (2k - 1) pi / 2n, the real pole at
// theta = pi / 2; Butterworth is the circle sinh = cosh = 1. Near pi / 2 the
// cosine would lose digits to theta's rounding: it is the sine of the
// complement, (n + 1 - 2k) pi / 2n.
int elliptic_poles(double ripple_db, int order, Pole* poles) {
    double sinh_v = 1, cosh_v = 1;
    if (ripple_db > 0) {
        // epsilon^2 = 10^(ripple / 10) - 1, which a small ripple leaves near 0.
        const double epsilon = std::sqrt(exp_minus_one(ripple_db * std::numbers::ln10 / 10));
        const double v = math::asinh(1 / epsilon) / order;
        sinh_v = math::sinh(v);
        cosh_v = math::cosh(v);
    }
    const int count = (order + 1) / 2;
    for (int k = 1; k <= order / 2; ++k) {
        const double theta = (2 * k - 1) * std::numbers::pi / (2 * order);
        const double complement = (order + 1 - 2 * k) * std::numbers::pi / (2 * order);
        poles[k - 1] = {sinh_v * math::sin(theta), cosh_v * math::sin(complement)};
    }
    if (order % 2 == 1) poles[count - 1] = {sinh_v, 0};
    return count;
}

// Insertion sort of the pairs by Q; at most ten of them.
void sort_by_q(Prototype& p) {
    for (int i = 1; i < p.pairs; ++i)
        for (int j = i; j > 0 && p.q[j] < p.q[j - 1]; --j) {
            const double w0 = p.w0[j], q = p.q[j];
            p.w0[j] = p.w0[j - 1], p.q[j] = p.q[j - 1];
            p.w0[j - 1] = w0, p.q[j - 1] = q;
        }
}

bool valid(int order) { return order >= least_prototype_order && order <= most_prototype_order; }

// The prototype of poles[0..(order + 1) / 2), the upper half-plane's and the
// real one.
Prototype prototype_from(const Pole* poles, int order) {
    Prototype p;
    p.order = order;
    p.pairs = order / 2;
    for (int i = 0; i < p.pairs; ++i) {
        const double sigma = poles[i].sigma, omega = poles[i].omega;
        p.w0[i] = std::sqrt(sigma * sigma + omega * omega);
        p.q[i] = p.w0[i] / (2 * sigma);
    }
    if (order % 2 == 1) p.real_pole = poles[p.pairs].sigma;
    sort_by_q(p);
    return p;
}

}  // namespace

Prototype butterworth_prototype(double, int order) {
    if (!valid(order)) return {};
    Pole poles[(most_prototype_order + 1) / 2];
    elliptic_poles(0, order, poles);
    return prototype_from(poles, order);
}

Prototype bessel_prototype(double, int order) {
    if (!valid(order)) return {};
    Pole poles[(most_prototype_order + 1) / 2];
    bessel_poles(order, poles);
    return prototype_from(poles, order);
}

Prototype chebyshev_prototype(double ripple_db, int order) {
    if (!valid(order) || !(ripple_db >= least_ripple_db && ripple_db <= most_ripple_db)) return {};
    Pole poles[(most_prototype_order + 1) / 2];
    elliptic_poles(ripple_db, order, poles);
    return prototype_from(poles, order);
}

}  // namespace quelvane
