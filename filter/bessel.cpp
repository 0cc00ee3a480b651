#include "filter/bessel.h"

#include <cmath>
#include <numbers>

#include "filter/prototype.h"
#include "numeric/elementary.h"

// At order 20 a root of the Bessel polynomial moves by 1e10 times a relative
// change of its coefficients, and rounding while evaluating it does the
// same: double precision finds the roots to 1e-6 only. So the coefficients
// are kept to twice double precision, and the roots Aberth's method finds
// in double are polished by Newton's method on a compensated evaluation, as
// accurate as one in twice the precision. Error-free transformations need
// every product rounded on its own: this file compiles with
// -ffp-contract=off.

namespace quelvane {

namespace {

constexpr int most_order = most_prototype_order;

// hi + lo, lo below half an ulp of hi.
struct Twofold {
    double hi = 0, lo = 0;
};

// Knuth's sum: hi + lo is a + b exactly.
Twofold two_sum(double a, double b) {
    const double s = a + b, b_part = s - a;
    return {s, (a - (s - b_part)) + (b - b_part)};
}

// The same for |a| >= |b|.
Twofold fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's product with Veltkamp's split: hi + lo is a b exactly.
Twofold two_product(double a, double b) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double ta = splitter * a, tb = splitter * b;
    const double a_high = ta - (ta - a), a_low = a - a_high;
    const double b_high = tb - (tb - b), b_low = b - b_high;
    const double p = a * b;
    return {p, ((a_high * b_high - p) + a_high * b_low + a_low * b_high) + a_low * b_low};
}

Twofold operator+(Twofold a, Twofold b) {
    const Twofold s = two_sum(a.hi, b.hi);
    return fast_two_sum(s.hi, s.lo + a.lo + b.lo);
}

Twofold operator*(Twofold a, double factor) {
    const Twofold p = two_product(a.hi, factor);
    return fast_two_sum(p.hi, p.lo + a.lo * factor);
}

// Complex arithmetic of our own: std::complex divides in the runtime's
// __divdc3, whose scaling differs between libgcc and compiler-rt.
struct Cx {
    double re = 0, im = 0;
};

Cx operator+(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
Cx operator-(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
Cx operator*(Cx a, Cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
// One division each: Aberth's sums are mostly reciprocals.
Cx reciprocal(Cx a) {
    const double r = 1 / (a.re * a.re + a.im * a.im);
    return {a.re * r, -a.im * r};
}
Cx operator/(Cx a, Cx b) { return a * reciprocal(b); }
Cx conjugate(Cx a) { return {a.re, -a.im}; }
double magnitude(Cx a) { return std::sqrt(a.re * a.re + a.im * a.im); }

// theta_n(s) = a[0] + a[1] s + ... + a[n] s^n, integers to 3.2e23 at order
// 20, from theta_k = (2k - 1) theta_{k-1} + s^2 theta_{k-2}.
struct Coefficients {
    int degree = 0;
    Twofold a[most_order + 1];
};

Coefficients reverse_bessel(int order) {
    Twofold older[most_order + 1], old[most_order + 1];
    old[0] = older[0] = {1, 0};
    old[1] = {1, 0};
    for (int k = 2; k <= order; ++k) {
        Twofold next[most_order + 1];
        for (int j = 0; j < k; ++j) next[j] = old[j] * (2.0 * k - 1);
        for (int j = 2; j <= k; ++j) next[j] = next[j] + older[j - 2];
        for (int j = 0; j <= k; ++j) {
            older[j] = old[j];
            old[j] = next[j];
        }
    }
    Coefficients theta;
    theta.degree = order;
    for (int j = 0; j <= order; ++j) theta.a[j] = old[j];
    return theta;
}

struct Evaluated {
    Cx value, slope;
};

// Horner's rule in double.
Evaluated plain(const Coefficients& theta, Cx s) {
    Evaluated e{{theta.a[theta.degree].hi, 0}, {0, 0}};
    for (int k = theta.degree - 1; k >= 0; --k) {
        e.slope = e.slope * s + e.value;
        e.value = e.value * s + Cx{theta.a[k].hi, 0};
    }
    return e;
}

// Horner's rule with the error of every step carried along (Graillat,
// Langlois and Louvet's compensated scheme, here for a complex argument).
Cx compensated(const Coefficients& theta, Cx s) {
    Cx value{theta.a[theta.degree].hi, 0}, error{theta.a[theta.degree].lo, 0};
    for (int k = theta.degree - 1; k >= 0; --k) {
        const Twofold rr = two_product(value.re, s.re), ii = two_product(value.im, s.im);
        const Twofold ri = two_product(value.re, s.im), ir = two_product(value.im, s.re);
        const Twofold re = two_sum(rr.hi, -ii.hi), im = two_sum(ri.hi, ir.hi);
        const Twofold sum = two_sum(re.hi, theta.a[k].hi);
        const Cx step_error{rr.lo - ii.lo + re.lo + sum.lo + theta.a[k].lo, ri.lo + ir.lo + im.lo};
        error = error * s + step_error;
        value = {sum.hi, im.hi};
    }
    return value + error;
}

// Aberth's iteration on the roots with im >= 0, the conjugates standing in
// for the rest; for an odd degree the last is the real root and stays real.
// It stops once the noise of evaluating in double is all that is left.
void aberth(const Coefficients& theta, Cx* roots, int count) {
    const bool odd = theta.degree % 2 == 1;
    for (int iteration = 0; iteration < 100; ++iteration) {
        double largest = 0;
        for (int i = 0; i < count; ++i) {
            const Evaluated e = plain(theta, roots[i]);
            const Cx ratio = e.value / e.slope;
            Cx sum;
            for (int j = 0; j < count; ++j) {
                const bool real = odd && j == count - 1;
                if (j != i) sum = sum + reciprocal(roots[i] - roots[j]);
                if (!real) sum = sum + reciprocal(roots[i] - conjugate(roots[j]));
            }
            Cx step = ratio / (Cx{1, 0} - ratio * sum);
            if (odd && i == count - 1) step.im = 0;
            roots[i] = roots[i] - step;
            const double relative = magnitude(step) / magnitude(roots[i]);
            if (relative > largest) largest = relative;
        }
        if (largest < 1e-5) return;
    }
}

// Newton's steps with the compensated value. The slope in double is off by
// less than 2e-6 (at order 20), so a step leaves an error below 2e-6 of its
// own size: one below 1e-11 of the root leaves it within a fifth of an ulp.
Cx polished(const Coefficients& theta, Cx root, bool real) {
    for (int step = 0; step < 8; ++step) {
        Cx change = compensated(theta, root) / plain(theta, root).slope;
        if (real) change.im = 0;
        root = root - change;
        if (magnitude(change) <= 1e-11 * magnitude(root)) break;
    }
    return root;
}

}  // namespace

int bessel_poles(int order, Pole* poles) {
    if (order < 1 || order > most_order) return 0;
    const Coefficients theta = reverse_bessel(order);
    const int count = (order + 1) / 2;
    // Starting on the left half of the circle through the roots' geometric mean.
    const double radius = math::pow(theta.a[0].hi, 1.0 / order);
    Cx roots[(most_order + 1) / 2];
    for (int i = 0; i < count; ++i) {
        const double angle = std::numbers::pi * (0.5 + (i + 0.5) / (2 * count));
        roots[i] = {radius * math::cos(angle), radius * math::sin(angle)};
    }
    const bool odd = order % 2 == 1;
    if (odd) roots[count - 1] = {-radius, 0};
    aberth(theta, roots, count);
    for (int i = 0; i < count; ++i) {
        const Cx root = polished(theta, roots[i], odd && i == count - 1);
        poles[i] = {-root.re, root.im};
    }
    return count;
}

}  // namespace quelvane
