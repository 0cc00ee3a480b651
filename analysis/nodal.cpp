#include "analysis/nodal.h"

#include <algorithm>
#include <utility>

namespace quelvane::nodal {

template <class T>
void assemble(const Circuit& c, T s, double t, Equations<T>& e) {
    e.n = c.nodes;
    const double k = c.ideal ? 0 : t;
    const T one = T{} + 1.0;
    const T beta = s * (k * c.inverse_gbw_s) + k * c.inverse_gain;
    for (int i = 0; i < c.count; ++i) e.rho[i] = beta * (k * c.output_ohm);
    for (int i = 0; i < c.nodes; ++i) {
        const int section = c.section_of_output[i];
        for (int d = 0; d < width; ++d) e.at[i][d] = T{};
        for (int d = 0; d <= 2 * band; ++d) {
            const int j = i + d - band;
            if (j < 0 || j >= c.nodes) continue;
            const T y = s * c.capacitance[i][d] + c.conductance[i][d];
            e.at[i][d] = section >= 0 ? e.rho[section] * y : y;
        }
    }
    const T input_load = s * (k * c.input_f);
    for (int i = 0; i < c.count; ++i) {
        const int p = c.plus[i], o = c.output[i];
        // v(p) is p's unknown, v(o) p's and o's.
        e(p, p) += input_load;
        const T at_output = e.rho[i] * input_load;
        e(o, p) += at_output + beta;
        e(o, o) += at_output + beta + one;
    }
    e.input = s * c.input_capacitance + c.input_conductance;
}

template <class T>
void factor(Equations<T>& e) {
    for (int k = 0; k < e.n; ++k) {
        e.inverse[k] = reciprocal(e(k, k));
        const int last = std::min(k + band, e.n - 1);
        for (int i = k + 1; i <= last; ++i) {
            const T l = e(i, k) * e.inverse[k];
            e(i, k) = l;
            for (int j = k + 1; j <= last; ++j) e(i, j) -= l * e(k, j);
        }
    }
}

template <class T>
void solve(const Equations<T>& e, T v[most_nodes]) {
    T w[most_nodes];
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

void solve_transposed(const Equations<Complex>& e, const double c[most_nodes], Complex z[most_nodes]) {
    Complex y[most_nodes];
    for (int k = 0; k < e.n; ++k) {
        Complex x = c[k];
        for (int i = std::max(0, k - band); i < k; ++i) x -= e(i, k) * y[i];
        y[k] = x * e.inverse[k];
    }
    // L^T z = y, L with a unit diagonal.
    for (int k = e.n - 1; k >= 0; --k) {
        Complex x = y[k];
        for (int i = k + 1; i <= std::min(k + band, e.n - 1); ++i) x -= e(i, k) * z[i];
        z[k] = x;
    }
}

Complex log_derivative(Equations<Dual>& e) {
    Complex sum = 0;
    for (int k = 0; k < e.n; ++k) {
        const int below = std::min(k + band, e.n - 1), right = std::min(k + 2 * band, e.n - 1);
        int pivot = k;
        for (int i = k + 1; i <= below; ++i)
            if (std::norm(e(i, k).value) > std::norm(e(pivot, k).value)) pivot = i;
        if (pivot != k)
            for (int j = k; j <= right; ++j) std::swap(e(k, j), e(pivot, j));
        const Dual r = reciprocal(e(k, k));
        sum += e(k, k).slope * r.value;
        for (int i = k + 1; i <= below; ++i) {
            const Dual l = e(i, k) * r;
            for (int j = k + 1; j <= right; ++j) e(i, j) -= l * e(k, j);
        }
    }
    return sum;
}

template void assemble(const Circuit&, Complex, double, Equations<Complex>&);
template void assemble(const Circuit&, Dual, double, Equations<Dual>&);
template void factor(Equations<Complex>&);
template void factor(Equations<Dual>&);
template void solve(const Equations<Complex>&, Complex[most_nodes]);
template void solve(const Equations<Dual>&, Dual[most_nodes]);

}  // namespace quelvane::nodal
