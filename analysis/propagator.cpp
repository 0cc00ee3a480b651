#include "analysis/propagator.h"

#include <algorithm>
#include <cmath>

namespace quelvane {

namespace {

// Where the series is used: |X| at most 1/4, so that the thirteenth term is
// below 1e-17 of the first.
constexpr double series_norm = 0.25;
constexpr int series_terms = 13;

// e^X - I = X (I + X/2 (I + X/3 (... (I + X/13)))), by Horner's rule.
Square series_less_one(const Square& x) {
    const int n = x.n;
    Square t = identity(n);
    for (int k = series_terms; k >= 2; --k) {
        t = product(x, t);
        for (int i = 0; i < n * n; ++i) t.at[i] /= k;
        for (int i = 0; i < n; ++i) t(i, i) += 1;
    }
    return product(x, t);
}

// (I + F)^2 - I = 2 F + F F.
Square squared_less_one(const Square& f) {
    Square out = product(f, f);
    for (int i = 0; i < f.n * f.n; ++i) out.at[i] += 2 * f.at[i];
    return out;
}

// How many halvings bring |A| t to the series' norm.
int halvings_for(const Square& a, double t) {
    double size = norm_1(a) * t;
    int halvings = 0;
    while (size > series_norm && halvings < 1000) size /= 2, ++halvings;
    return halvings;
}

Square scaled(const Square& a, double t) {
    Square x = a;
    for (int i = 0; i < a.n * a.n; ++i) x.at[i] *= t;
    return x;
}

}  // namespace

Square exponential_less_one(const Square& a, double t) {
    const int halvings = halvings_for(a, t);
    Square f = series_less_one(scaled(a, std::ldexp(t, -halvings)));
    for (int i = 0; i < halvings; ++i) f = squared_less_one(f);
    return f;
}

Propagator propagator_of(const Square& a, double h, int least_levels) {
    Propagator p;
    p.h = h;
    p.levels = std::max(least_levels, halvings_for(a, h));
    p.less_one.resize(static_cast<std::size_t>(p.levels) + 1);
    Square f = series_less_one(scaled(a, std::ldexp(h, -p.levels)));
    for (int j = p.levels; j >= 0; --j) {
        p.less_one[static_cast<std::size_t>(j)] = f;
        if (j > 0) f = squared_less_one(f);
    }
    return p;
}

}  // namespace quelvane
