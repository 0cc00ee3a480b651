#include "filter/synthesis.h"

namespace quelvane {

namespace {

// The three-pole section's denominator 1 + d1 x + d2 x^2 + d3 x^3, the
// product of 1 + x / pole and 1 + x / (Q w0) + x^2 / w0^2, is
// 1 + (c1 + 3 c3) x + 2 c3 (c1 + c2) x^2 + c1 c2 c3 x^3. With c1 = d1 - 3 c3
// and c2 = d2 / (2 c3) - c1 what is left is a cubic in c3:
//
//   F(c3) = c1 (d2 / 2 - c1 c3) - d3 = 0.
//
// For a real pole beside a complex pair the cubic has one real root (its
// discriminant is negative: a scan over real poles from 1e-4 to 1e4 times
// w0 and Q from 0.46 to 1e4 finds it so). F(d1 / 3) = -d3 < 0 puts that
// root below d1 / 3, where c1 > 0, and c2 = d3 / (c1 c3) follows positive
// with c3; so there is a solution with all three positive exactly when
// F(0) = d1 d2 / 2 - d3 > 0, and then only the one. It is the table's in
// every odd row. The families' real pole and lowest-Q pair have F(0) > 0 at
// every odd order to 19 and every ripple from 0.01 to 3 dB (and far
// beyond); a pair of high Q with a real pole near its w0 has none.
struct Cubic {
    double d1, d2, d3;
};

// The unknown is c3, or c1 where that is the smaller (c1 < 3 c3): the
// other, d1 - 3 c3 or (d1 - c1) / 3, then follows without cancellation,
// and c2 = d3 / (c1 c3) from both without any. So each of the three is
// within a few ulps, even a small c1 beside a large d1.
struct Unknowns {
    double c1, c3;
};

Unknowns unknowns_of(const Cubic& f, bool in_c1, double u) {
    return in_c1 ? Unknowns{u, (f.d1 - u) / 3} : Unknowns{f.d1 - 3 * u, u};
}

double value_at(const Cubic& f, Unknowns c) { return c.c1 * (f.d2 / 2 - c.c1 * c.c3) - f.d3; }

double slope_at(const Cubic& f, Unknowns c, bool in_c1) {
    const double by_c1 = f.d2 / 2 - 2 * c.c1 * c.c3, by_c3 = -c.c1 * c.c1;
    return in_c1 ? by_c1 - by_c3 / 3 : by_c3 - 3 * by_c1;
}

// The root between low and high, where F has opposite signs (falling in
// c3, rising in c1): Newton's steps, halving the bracket where a step would
// leave it.
double root_between(const Cubic& f, bool in_c1, double low, double high) {
    double u = (low + high) / 2;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const Unknowns c = unknowns_of(f, in_c1, u);
        const double value = value_at(f, c);
        if (value == 0) break;
        if ((value > 0) != in_c1) {
            low = u;
        } else {
            high = u;
        }
        const double newton = u - value / slope_at(f, c, in_c1);
        const double next = newton > low && newton < high ? newton : (low + high) / 2;
        if (next == u) break;
        u = next;
    }
    return u;
}

bool three_pole(double real_pole, double w0, double q, double* c) {
    const double a = 1 / real_pole, b = 1 / (q * w0), w2 = 1 / (w0 * w0);
    const Cubic f{a + b, w2 + a * b, a * w2};
    if (!(f.d1 * f.d2 / 2 > f.d3)) return false;
    // The sign of F where c1 = 3 c3 tells on which side the root is.
    const bool in_c1 = value_at(f, {f.d1 / 2, f.d1 / 6}) > 0;
    const Unknowns root = unknowns_of(f, in_c1, root_between(f, in_c1, 0, in_c1 ? f.d1 / 2 : f.d1 / 6));
    c[0] = root.c1;
    c[1] = f.d3 / (root.c1 * root.c3);
    c[2] = root.c3;
    return c[0] > 0 && c[1] > 0 && c[2] > 0;
}

// Poles a cascade of these sections can have: in the left half-plane, the
// pairs with Q of 1/2 or more (two equal real poles at 1/2).
bool realizable(const Prototype& p) {
    const int n = p.order;
    if (n < least_prototype_order || n > most_prototype_order || p.pairs != n / 2) return false;
    if (n % 2 == 1 && !(p.real_pole > 0)) return false;
    for (int i = 0; i < p.pairs; ++i)
        if (!(p.w0[i] > 0 && p.q[i] >= 0.5)) return false;
    return true;
}

}  // namespace

bool normalized_row(const Prototype& prototype, NormalizedRow& row) {
    const int n = prototype.order;
    if (!realizable(prototype)) return false;
    NormalizedRow made;
    made.order = n;
    int pair = 0, i = 1;
    if (n % 2 == 1) {
        if (!three_pole(prototype.real_pole, prototype.w0[0], prototype.q[0], &made.c[1])) return false;
        pair = 1;
        i = 4;
    }
    for (; pair < prototype.pairs; ++pair, i += 2) {
        const double w0 = prototype.w0[pair], q = prototype.q[pair];
        made.c[i] = 2 * q / w0;
        made.c[i + 1] = 1 / (2 * q * w0);
    }
    row = made;
    return true;
}

bool normalized_row(Family family, int order, NormalizedRow& row) {
    return normalized_row(prototype_of(family, order), row);
}

}  // namespace quelvane
