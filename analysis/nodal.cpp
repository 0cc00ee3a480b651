/*
 * Turns a circuit into banded linear equations and eliminates them. A solution takes assembly,
 * factoring in place, then a plain or transposed solve that reads the multipliers and pivot
 * reciprocals left behind. The determinant starts from a fresh assembly instead and uses the
 * matrix up with its own row exchanges. Equations holds the circuit's pattern by pointer, so it
 * must stay valid while they are in use.
 */
#include "analysis/nodal.h"

#include <algorithm>
#include <numbers>
#include <type_traits>
#include <utility>

namespace quelvane::nodal {

template <class T>
void assemble(const Circuit& c, T s, double t, Equations<T>& e) {
    e.n = c.nodes;
    e.pattern = c.pattern;
    const double k = c.ideal ? 0 : t;
    const T one = T{} + 1.0;
    const T beta = s * (k * c.inverse_gbw_s) + k * c.inverse_gain;
    // Rho is a product of two scaled factors: t = 0.5 halves beta but quarters rho. At t = 0 both
    // vanish and the output row reads d = 0.
    for (int i = 0; i < c.count; ++i) e.rho[i] = beta * (k * c.output_ohm);
    for (int i = 0; i < c.nodes + band; ++i) {
        const int section = i < c.nodes ? c.section_of_output[i] : -1;
        T* row = e.at[i];
        for (int d = 0; d <= 2 * band; ++d) {
            if (!c.pattern[i][d]) {
                // The array starts unset, and solve reads the band without testing the pattern, so
                // absent entries need a real zero.
                row[d] = T{};
                continue;
            }
            const T y = s * c.capacitance[i][d] + c.conductance[i][d];
            row[d] = section >= 0 ? e.rho[section] * y : y;
        }
        // Only an elimination with row exchanges reaches past the band.
        if constexpr (std::is_same_v<T, Dual>)
            for (int d = 2 * band + 1; d < width; ++d) row[d] = T{};
    }
    const T input_load = s * (k * c.input_f);
    for (int i = 0; i < c.count; ++i) {
        const int p = c.plus[i], o = c.output[i];
        // v(p) is p's unknown, v(o) p's and o's.
        e(p, p) += input_load;
        const T at_output = e.rho[i] * input_load;
        // With v(o) = d + v(p), (1 + beta) v(o) - v(p) becomes (1 + beta) d + beta v(p): the ones
        // at p cancel here on paper, not in rounding.
        e(o, p) += at_output + beta;
        e(o, o) += at_output + beta + one;
    }
    e.input = s * c.input_capacitance + c.input_conductance;
    for (int i = c.nodes; i < c.nodes + band; ++i) e.at[i][band] = one;
}

// Has to stay in step with assemble at t = 1, term for term.
void assemble_on_axis(const Circuit& c, const Pack& omega, Equations<Batch>& e) {
    e.n = c.nodes;
    e.pattern = c.pattern;
    const double k = c.ideal ? 0 : 1;
    const Batch beta{broadcast(k * c.inverse_gain), omega * (k * c.inverse_gbw_s)};
    for (int i = 0; i < c.count; ++i) e.rho[i] = beta * (k * c.output_ohm);
    for (int i = 0; i < c.nodes + band; ++i) {
        const int section = i < c.nodes ? c.section_of_output[i] : -1;
        Batch* row = e.at[i];
        for (int d = 0; d <= 2 * band; ++d) {
            if (!c.pattern[i][d]) {
                row[d] = Batch{};
                continue;
            }
            const Batch y{broadcast(c.conductance[i][d]), omega * c.capacitance[i][d]};
            row[d] = section >= 0 ? e.rho[section] * y : y;
        }
    }
    const Batch input_load{Pack{}, omega * (k * c.input_f)};
    const Batch one{broadcast(1), Pack{}};
    for (int i = 0; i < c.count; ++i) {
        const int p = c.plus[i], o = c.output[i];
        e(p, p) += input_load;
        const Batch at_output = e.rho[i] * input_load;
        e(o, p) += at_output + beta;
        e(o, o) += at_output + beta + one;
    }
    e.input = Batch{broadcast(c.input_conductance), omega * c.input_capacitance};
    for (int i = c.nodes; i < c.nodes + band; ++i) e.at[i][band] = one;
}

template <class T>
void factor(Equations<T>& e) {
    for (int k = 0; k < e.n; ++k) {
        e.inverse[k] = reciprocal(e(k, k));
        for (int i = k + 1; i <= k + band; ++i) {
            // The pattern must already include fill-in: an entry first made nonzero by the update
            // below but missing from it would be skipped in later steps.
            if (!e.entry(i, k)) continue;
            const T l = e(i, k) * e.inverse[k];
            e(i, k) = l;
            for (int j = k + 1; j <= k + band; ++j)
                if (e.entry(k, j)) e(i, j) -= l * e(k, j);
        }
    }
}

template <class T>
void solve(const Equations<T>& e, T v[most_nodes]) {
    T w[most_nodes];
    // Only the first row has a right side, so each later w starts from zero; L's unit diagonal
    // needs no division.
    w[0] = e.input;
    for (int i = 1; i < e.n; ++i) {
        w[i] = T{};
        for (int k = std::max(0, i - band); k < i; ++k) w[i] -= e(i, k) * w[k];
    }
    for (int i = e.n - 1; i >= 0; --i) {
        T x = w[i];
        for (int j = i + 1; j <= std::min(i + band, e.n - 1); ++j) x -= e(i, j) * v[j];
        v[i] = x * e.inverse[i];
    }
}

template <class T>
void solve_transposed(const Equations<T>& e, const double c[most_nodes], T z[most_nodes]) {
    // U^T y = w: nothing before the first weight.
    T y[most_nodes];
    // With six unknowns and weights only at 4 and 5, the forward pass starts at k = 4.
    int first = 0;
    while (first < e.n - 1 && c[first] == 0) y[first++] = T{};
    for (int k = first; k < e.n; ++k) {
        T x = T{} + c[k];
        for (int i = std::max(first, k - band); i < k; ++i)
            if (e.entry(i, k)) x -= e(i, k) * y[i];
        y[k] = x * e.inverse[k];
    }
    // L^T z = y, L with a unit diagonal.
    for (int k = e.n - 1; k >= 0; --k) {
        T x = y[k];
        for (int i = k + 1; i <= std::min(k + band, e.n - 1); ++i)
            if (e.entry(i, k)) x -= e(i, k) * z[i];
        z[k] = x;
    }
}

Determinant determinant(Equations<Dual>& e) {
    Determinant d{1, 0};
    for (int k = 0; k < e.n; ++k) {
        // A row moved up from k + band brings entries as far as k + 2 band.
        const int below = std::min(k + band, e.n - 1), right = std::min(k + 2 * band, e.n - 1);
        int pivot = k;
        for (int i = k + 1; i <= below; ++i)
            if (std::norm(e(i, k).value) > std::norm(e(pivot, k).value)) pivot = i;
        if (pivot != k) {
            for (int j = k; j <= right; ++j) std::swap(e(k, j), e(pivot, j));
            // An exchange flips the determinant's sign but leaves its logarithmic derivative
            // alone.
            d.value = -d.value;
        }
        const Dual r = reciprocal(e(k, k));
        d.value *= e(k, k).value;
        // Each pivot adds slope / value: pivots s + 1 and s + 2 at s = 0 give 1 + 1/2 = 1.5, and
        // the determinant 2 times 1.5 is 3, the slope of their product.
        d.log_derivative += e(k, k).slope * r.value;
        for (int i = k + 1; i <= below; ++i) {
            const Dual l = e(i, k) * r;
            for (int j = k + 1; j <= right; ++j) e(i, j) -= l * e(k, j);
        }
    }
    return d;
}

template void assemble(const Circuit&, Complex, double, Equations<Complex>&);
template void assemble(const Circuit&, Dual, double, Equations<Dual>&);
template void factor(Equations<Complex>&);
template void factor(Equations<Dual>&);
template void solve(const Equations<Complex>&, Complex[most_nodes]);
template void solve(const Equations<Dual>&, Dual[most_nodes]);
template void factor(Equations<Batch>&);
template void solve_transposed(const Equations<Batch>&, const double[most_nodes], Batch[most_nodes]);

void factored_at_hz(const Circuit& circuit, const double* hz, int count, Equations<Batch>& e) {
    Pack omega;
    // Needs count of at least 1; with 2, the lanes take hz[0], hz[1], hz[1], hz[1].
    for (int l = 0; l < lanes; ++l) omega.set(l, 2 * std::numbers::pi * hz[std::min(l, count - 1)]);
    assemble_on_axis(circuit, omega, e);
    factor(e);
}

}  // namespace quelvane::nodal
