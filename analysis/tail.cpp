#include "analysis/tail.h"

#include <cmath>

namespace quelvane {

namespace {

// W over the finest step d: the integral of e^{A^T t} Q e^{A t}, the sum of
// d^(k+1) / (k+1)! L^k(Q) with L(X) = A^T X + X A. |A d| is at most 1/4,
// so ten terms leave 1e-11 of it, which a bound can spare.
constexpr int series_terms = 10;

Square series_weight(const Square& a, const Square& q, double d) {
    const int n = a.n;
    Square term = q, sum = zero_square(n);
    for (int i = 0; i < n * n; ++i) term.at[i] *= d, sum.at[i] = term.at[i];
    for (int k = 1; k <= series_terms; ++k) {
        const Square y = product(term, a);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) term(i, j) = (y(i, j) + y(j, i)) * d / (k + 1);
        for (int i = 0; i < n * n; ++i) sum.at[i] += term.at[i];
    }
    return sum;
}

// W + Phi^T W Phi.
void doubled(Square& w, const Square& phi) {
    const Square far = product(transposed(phi), product(w, phi));
    for (int i = 0; i < w.n * w.n; ++i) w.at[i] += far.at[i];
}

Square plus_one(Square f) {
    for (int i = 0; i < f.n; ++i) f(i, i) += 1;
    return f;
}

bool finite(const Square& m) {
    for (int i = 0; i < m.n * m.n; ++i)
        if (!std::isfinite(m.at[i])) return false;
    return true;
}

// Doubling stops where the propagator is this small: what is left of W is
// its square, nothing.
constexpr double negligible = 1e-9;
constexpr int most_doublings = 64;

}  // namespace

std::optional<Square> tail_weight(const Square& a, const Vector& c, const Vector& slope, double w, const Propagator& p) {
    const int n = a.n;
    Square q;
    q.n = n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) q(i, j) = w * c[i] * c[j] + slope[i] * slope[j] / w;
    Square weight = series_weight(a, q, std::ldexp(p.h, -p.levels));
    for (int j = p.levels; j >= 1; --j) doubled(weight, plus_one(p.less_one[static_cast<std::size_t>(j)]));
    Square phi = plus_one(p.less_one[0]);
    for (int i = 0; i < most_doublings; ++i) {
        doubled(weight, phi);
        phi = product(phi, phi);
        if (!finite(weight) || !finite(phi)) return std::nullopt;
        if (norm_1(phi) < negligible) return weight;
    }
    return std::nullopt;
}

double tail_bound(const Square& weight, const Vector& z) { return dot(z, product(weight, z)); }

}  // namespace quelvane
