#include "analysis/tail.h"

#include <cmath>

namespace quelvane {

namespace {

// W + Phi^T W Phi.
void doubled(Square& w, const Square& phi) {
    const Square far = product(transposed(phi), product(w, phi));
    for (int i = 0; i < w.n * w.n; ++i) w.at[i] += far.at[i];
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

std::optional<Square> tail_weight(const Vector& c, const Propagator& p) {
    const int n = c.n;
    Square weight;
    weight.n = n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) weight(i, j) = c[i] * c[j];
    Square phi = p.less_one[0];
    for (int i = 0; i < n; ++i) phi(i, i) += 1;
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
