/*
 * Does the matrix arithmetic on fixed-size arrays held by value, so nothing is allocated. Sizes
 * are not checked: operands must agree in n, and n must not exceed most_states. Products build
 * their result in a fresh object, so an operand may also be the target of the assignment. Solving
 * and inverting share one path: the matrix is factored once in a private copy, then each
 * right-hand side is substituted through the factors in the recorded row order.
 */
#include "analysis/dense.h"

#include <cmath>
#include <utility>

namespace quelvane {

Square zero_square(int n) {
    Square s;
    s.n = n;
    for (int i = 0; i < n * n; ++i) s.at[i] = 0;
    return s;
}

Square identity(int n) {
    Square s = zero_square(n);
    for (int i = 0; i < n; ++i) s(i, i) = 1;
    return s;
}

Vector zero_vector(int n) {
    Vector v;
    v.n = n;
    for (int i = 0; i < n; ++i) v.at[i] = 0;
    return v;
}

// Row by row, each row of b added in with its weight: the inner loop runs
// along rows, and zero weights (the cascade's A is mostly zeros) are
// skipped.
Square product(const Square& a, const Square& b) {
    // The sums build up in c, so it must start at zero. Skipping a zero weight also means that an
    // infinity or NaN in that row of b does not reach the result.
    const int n = a.n;
    Square c = zero_square(n);
    for (int i = 0; i < n; ++i) {
        double* out = c.at + i * n;
        for (int k = 0; k < n; ++k) {
            const double weight = a.at[i * n + k];
            if (weight == 0) continue;
            const double* in = b.at + k * n;
            for (int j = 0; j < n; ++j) out[j] += weight * in[j];
        }
    }
    return c;
}

Square transposed(const Square& a) {
    Square t;
    t.n = a.n;
    for (int i = 0; i < a.n; ++i)
        for (int j = 0; j < a.n; ++j) t(j, i) = a(i, j);
    return t;
}

// Four rows at a time, each its own sum in the same order as alone: four
// chains of additions side by side instead of one after another.
Vector product(const Square& a, const Vector& x) {
    const int n = a.n;
    Vector y;
    y.n = n;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const double *r0 = a.at + i * n, *r1 = r0 + n, *r2 = r1 + n, *r3 = r2 + n;
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int j = 0; j < n; ++j) {
            const double xj = x.at[j];
            s0 += r0[j] * xj, s1 += r1[j] * xj, s2 += r2[j] * xj, s3 += r3[j] * xj;
        }
        y.at[i] = s0, y.at[i + 1] = s1, y.at[i + 2] = s2, y.at[i + 3] = s3;
    }
    // The rows left over when n is no multiple of four: for n = 10, rows 8 and 9.
    for (; i < n; ++i) {
        const double* row = a.at + i * n;
        double sum = 0;
        for (int j = 0; j < n; ++j) sum += row[j] * x.at[j];
        y.at[i] = sum;
    }
    return y;
}

Vector row_product(const Vector& row, const Square& a) {
    const int n = a.n;
    Vector y = zero_vector(n);
    for (int k = 0; k < n; ++k) {
        const double weight = row.at[k];
        if (weight == 0) continue;
        const double* in = a.at + k * n;
        for (int j = 0; j < n; ++j) y.at[j] += weight * in[j];
    }
    return y;
}

double dot(const Vector& a, const Vector& b) {
    double sum = 0;
    for (int i = 0; i < a.n; ++i) sum += a.at[i] * b.at[i];
    return sum;
}

double norm_1(const Square& a) {
    double most = 0;
    for (int j = 0; j < a.n; ++j) {
        double sum = 0;
        for (int i = 0; i < a.n; ++i) sum += std::abs(a(i, j));
        if (sum > most) most = sum;
    }
    return most;
}

void advance(const Square& f, Vector& x) {
    // The whole product is taken before x changes, since each row needs the old states.
    const Vector moved = product(f, x);
    for (int i = 0; i < x.n; ++i) x.at[i] += moved.at[i];
}

namespace {

// L U of a in place with the row exchanges in order; false when a pivot is
// exactly zero.
bool factored(Square& a, int order[most_states]) {
    // On return the upper triangle with the diagonal is U, and below it stand L's multipliers,
    // whose unit diagonal is not stored. order[i] is the original row now at i: for rows (0 2) and
    // (4 1) the exchange gives order 1, 0 and U rows (4 1) and (0 2).
    const int n = a.n;
    for (int i = 0; i < n; ++i) order[i] = i;
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int i = k + 1; i < n; ++i)
            if (std::abs(a(i, k)) > std::abs(a(pivot, k))) pivot = i;
        if (a(pivot, k) == 0) return false;
        if (pivot != k) {
            // Whole rows are swapped, so that the multipliers already stored left of column k move
            // with them.
            for (int j = 0; j < n; ++j) std::swap(a(k, j), a(pivot, j));
            std::swap(order[k], order[pivot]);
        }
        for (int i = k + 1; i < n; ++i) {
            const double l = a(i, k) / a(k, k);
            a(i, k) = l;
            if (l == 0) continue;
            for (int j = k + 1; j < n; ++j) a(i, j) -= l * a(k, j);
        }
    }
    return true;
}

Vector substituted(const Square& lu, const int order[most_states], const Vector& b) {
    const int n = lu.n;
    Vector x;
    x.n = n;
    // Forward through L, taking b in the exchanged order; no division, as L's diagonal is one.
    // With the factors above and b = (2, 9), x starts as (9, 2).
    for (int i = 0; i < n; ++i) {
        double sum = b.at[order[i]];
        for (int j = 0; j < i; ++j) sum -= lu(i, j) * x.at[j];
        x.at[i] = sum;
    }
    // Backward through U, last unknown first: 2 / 2 = 1, then (9 - 1) / 4 = 2.
    for (int i = n - 1; i >= 0; --i) {
        double sum = x.at[i];
        for (int j = i + 1; j < n; ++j) sum -= lu(i, j) * x.at[j];
        x.at[i] = sum / lu(i, i);
    }
    return x;
}

}  // namespace

// When a is singular, b keeps its right-hand side.
bool solve(Square a, Vector& b) {
    int order[most_states];
    if (!factored(a, order)) return false;
    b = substituted(a, order, b);
    return true;
}

// Solves for one column of the inverse at a time; out is untouched on failure.
bool inverse(Square a, Square& out) {
    int order[most_states];
    if (!factored(a, order)) return false;
    const int n = a.n;
    out.n = n;
    for (int j = 0; j < n; ++j) {
        Vector unit = zero_vector(n);
        unit[j] = 1;
        const Vector column = substituted(a, order, unit);
        for (int i = 0; i < n; ++i) out(i, j) = column[i];
    }
    return true;
}

}  // namespace quelvane
