#include "tolerances/factored.h"

#include <algorithm>
#include <cmath>

#include "tolerances/even_odd.h"

namespace quelvane {

namespace {

constexpr int chunk = 64;
constexpr int most_degree = 4 * most_sections;  // two more than each section's order

// The chain's determinant expanded, and the near poles' polynomial: real
// polynomials of any degree a filter's chain has.
struct Long {
    double c[most_degree + 1] = {};
    int degree = 0;
};

Long long_of(const Polynomial& p) {
    Long l;
    l.degree = p.degree;
    std::copy(p.c, p.c + p.degree + 1, l.c);
    return l;
}

Long times(const Polynomial& p, const Long& q) {
    Long product;
    product.degree = std::min(p.degree + q.degree, most_degree);
    for (int i = 0; i <= p.degree; ++i)
        for (int j = 0; j <= q.degree && i + j <= most_degree; ++j) product.c[i + j] += p.c[i] * q.c[j];
    return product;
}

// a p + b q, with its coefficients beyond its degree left as they were (0).
void set_sum(const Polynomial& a, const Long& p, const Polynomial& b, const Long& q, Long& out) {
    out.degree = std::min(std::max(a.degree + p.degree, b.degree + q.degree), most_degree);
    std::fill_n(out.c, out.degree + 1, 0.0);
    for (int i = 0; i <= a.degree; ++i)
        for (int j = 0; j <= p.degree && i + j <= most_degree; ++j) out.c[i + j] += a.c[i] * p.c[j];
    for (int i = 0; i <= b.degree; ++i)
        for (int j = 0; j <= q.degree && i + j <= most_degree; ++j) out.c[i + j] += b.c[i] * q.c[j];
}

// The first entry of the chain's product, as chain_determinant evaluates
// it: every term of every coefficient positive, so that each is right to
// a few ulps.
Long determinant(const Chain& chain) {
    const int last = chain.count - 1;
    const auto& at = [&](int s) -> const ChainMatrix& { return chain.sections[s].matrix; };
    Long v[2][2];  // (v0, v1), then the next
    v[0][0] = long_of(at(last).a), v[0][1] = long_of(at(last).c);
    int now = 0;
    for (int s = last - 1; s >= 0; --s) {
        const Long *v0 = &v[now][0], *v1 = &v[now][1];
        set_sum(at(s).a, *v0, at(s).b, *v1, v[1 - now][0]);
        if (s > 0) set_sum(at(s).c, *v0, at(s).d, *v1, v[1 - now][1]);
        now = 1 - now;
    }
    Long d = v[now][0];
    while (d.degree > 0 && d.c[d.degree] == 0.0) --d.degree;
    return d;
}

// A section's near poles as a monic polynomial: positive coefficients,
// each without cancellation.
Polynomial near_polynomial(const NearPoles& p, int order) {
    if (order != 3) return {{p.product, -p.sum, 1}, 2};
    return {{-p.product * p.real, p.product + p.sum * p.real, -(p.sum + p.real), 1}, 3};
}

// d / n for a monic n, from the leading coefficients down: stable where
// the quotient's roots lie far beyond n's. The remainder is left in the
// low coefficients of d.
Long divided(Long& d, const Long& n) {
    Long q;
    q.degree = d.degree - n.degree;
    for (int k = q.degree; k >= 0; --k) {
        q.c[k] = d.c[k + n.degree];
        for (int j = 0; j <= n.degree; ++j) d.c[k + j] -= q.c[k] * n.c[j];
    }
    return q;
}

// product[k] *= |far(j x_k)|^2.
QUELVANE_INLINE_IN_CLONES void multiply_far(const Factored& f, const double* u, int count, double* product) {
    const int evens = f.far_degree / 2 + 1, odds = (f.far_degree + 1) / 2;
    double e[chunk], o[chunk];
    for (int k = 0; k < count; ++k) e[k] = f.far_even[evens - 1], o[k] = odds > 0 ? f.far_odd[odds - 1] : 0.0;
    for (int m = evens - 2; m >= 0; --m)
        for (int k = 0; k < count; ++k) e[k] = e[k] * u[k] + f.far_even[m];
    for (int m = odds - 2; m >= 0; --m)
        for (int k = 0; k < count; ++k) o[k] = o[k] * u[k] + f.far_odd[m];
    for (int k = 0; k < count; ++k) product[k] *= e[k] * e[k] + u[k] * (o[k] * o[k]);
}

QUELVANE_VECTOR_CLONES void chunk_norms(const Factored& f, const double* u, int count, double* numerators,
                                        double* denominators) {
    std::fill_n(numerators, count, 1.0);
    std::fill_n(denominators, count, 1.0);
    for (int s = 0; s < f.count; ++s) {
        multiply_norms(f.numerators[s], u, count, numerators);
        multiply_norms(f.near[s], u, count, denominators);
    }
    multiply_far(f, u, count, denominators);
}

// Whether the factored magnitude is the chain's at each x, to well within
// the figures' needs.
bool agrees(const Factored& f, const Chain& chain, const double (&x)[3]) {
    double u[3], numerators[2][3], denominators[2][3];
    for (int i = 0; i < 3; ++i) u[i] = x[i] * x[i];
    factored_norms(f, x, u, 3, numerators[0], denominators[0]);
    chain_norms(chain, x, u, 3, numerators[1], denominators[1]);
    for (int i = 0; i < 3; ++i) {
        const double factored = numerators[0][i] / denominators[0][i], chained = numerators[1][i] / denominators[1][i];
        if (!(std::abs(factored - chained) <= 1e-11 * chained)) return false;
    }
    return true;
}

}  // namespace

std::optional<Factored> factored_of(const Chain& chain, const NearPoles poles[], const int orders[], double low_x,
                                    double high_x) {
    Long d = determinant(chain);
    Long near;
    near.c[0] = 1;
    Factored f;
    f.count = chain.count;
    for (int s = 0; s < chain.count; ++s) {
        const Polynomial n = near_polynomial(poles[s], orders[s]);
        near = times(n, near);
        f.near[s] = even_odd_of(n);
        f.numerators[s] = chain.sections[s].divisor;
    }
    if (d.degree < near.degree || d.degree - near.degree > most_far) return std::nullopt;
    const Long whole = d;
    const Long far = divided(d, near);
    // What is left should be rounding: far less than the coefficients it
    // came from, each a sum of positive terms.
    for (int i = 0; i < near.degree; ++i)
        if (!(std::abs(d.c[i]) <= 1e-9 * whole.c[i])) return std::nullopt;
    for (int i = 0; i <= far.degree; ++i)
        if (!(far.c[i] > 0)) return std::nullopt;
    f.far_degree = far.degree;
    for (int m = 0; 2 * m <= far.degree; ++m) f.far_even[m] = m % 2 == 0 ? far.c[2 * m] : -far.c[2 * m];
    for (int m = 0; 2 * m + 1 <= far.degree; ++m) f.far_odd[m] = m % 2 == 0 ? far.c[2 * m + 1] : -far.c[2 * m + 1];
    if (!agrees(f, chain, {low_x, 1.0, high_x})) return std::nullopt;
    return f;
}

void factored_norms(const Factored& f, const double*, const double* u, int count, double* numerators,
                    double* denominators) {
    for (int first = 0; first < count; first += chunk) {
        const int n = std::min(chunk, count - first);
        chunk_norms(f, u + first, n, numerators + first, denominators + first);
    }
}

double factored_power(const Factored& f, double x) {
    const double u = x * x;
    double numerator = 1, denominator = 1;
    factored_norms(f, &x, &u, 1, &numerator, &denominator);
    return numerator / denominator;
}

}  // namespace quelvane
