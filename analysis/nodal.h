// The circuit's nodal equations at a complex frequency, and their band
// solves. Y v = b with one row a node: a node's currents, or at a section's
// output the op-amp's own equation,
//     rho (currents leaving o) + (1 + beta) v(o) - v(p) = e_n + rho i(o),
// beta = 1/A(s) = 1/A0 + s/(2 pi GBW) and rho = Rout beta: the output
// node's currents through Rout, the op-amp's internal node eliminated.
// An ideal op-amp has beta = rho = 0: v(o) = v(p).
//
// The unknowns are differences: at a section's output d = v(o) - v(p), and
// along its series path a = v(a) - v(p) (two poles), or a = v(a) - v(b) and
// b = v(b) - v(p) (three). Near a sharp resonance the nodes swing together
// far above the input, and their voltages' differences in the rows cancel
// to a digit a unit of Q squared; an element's current written in the
// differences loses what the polynomial of the section does, a unit of Q.
// With an ideal op-amp d = 0. The determinant stays.
#pragma once

#include <complex>

#include "analysis/circuit.h"

namespace quelvane::nodal {

constexpr int band = Circuit::band;
// Partial pivoting moves rows up by as many as lie below the diagonal.
constexpr int width = 3 * band + 1;

inline Complex reciprocal(Complex z) {
    const double n = std::norm(z);
    return {z.real() / n, -z.imag() / n};
}

// A value and its derivative in s, carried through the elimination: one pass
// gives the determinant's logarithmic derivative, or a solution's.
struct Dual {
    Complex value, slope;
};

inline Dual operator+(Dual a, Dual b) { return {a.value + b.value, a.slope + b.slope}; }
inline Dual operator-(Dual a, Dual b) { return {a.value - b.value, a.slope - b.slope}; }
inline Dual operator*(Dual a, Dual b) { return {a.value * b.value, a.slope * b.value + a.value * b.slope}; }
inline Dual operator*(Dual a, double k) { return {a.value * k, a.slope * k}; }
inline Dual operator+(Dual a, double k) { return {a.value + k, a.slope}; }
inline Dual& operator+=(Dual& a, Dual b) { return a = a + b; }
inline Dual& operator-=(Dual& a, Dual b) { return a = a - b; }
inline Dual reciprocal(Dual a) {
    const Complex r = reciprocal(a.value);
    return {r, -(a.slope * r * r)};
}

inline Complex value_of(Complex z) { return z; }
inline Complex value_of(Dual d) { return d.value; }

template <class T>
struct Equations {
    int n = 0;
    T at[most_nodes][width] = {};
    T rho[most_sections] = {};  // each output row's weight of its currents
    T input = {};               // the right side, at the first node, for a unit input
    T inverse[most_nodes] = {};  // the pivots' reciprocals, once factored

    T& operator()(int i, int j) { return at[i][j - i + band]; }
    const T& operator()(int i, int j) const { return at[i][j - i + band]; }
};

// The equations at s, the op-amp's departures from the ideal one scaled by
// t (0: ideal, 1: as it is), for following the poles from the ideal ones.
template <class T>
void assemble(const Circuit& circuit, T s, double t, Equations<T>& e);

// L U in place without row exchanges: on the imaginary axis every leading
// block is a stable circuit's, whose determinant does not vanish.
template <class T>
void factor(Equations<T>& e);

// Y u = b for a unit input, once factored.
template <class T>
void solve(const Equations<T>& e, T u[most_nodes]);

// A node's voltage from the solution.
template <class T>
T voltage(const Circuit& c, const T u[most_nodes], int node) {
    T v = u[c.terms[node][0]];
    for (int k = 1; k < c.term_count[node]; ++k) v += u[c.terms[node][k]];
    return v;
}

// Y^T z = w, w the weights of the unknowns in a voltage (for the output,
// 1 at its d and at the last p): z_k is that voltage for a unit right side
// in row k.
void solve_transposed(const Equations<Complex>& e, const double w[most_nodes], Complex z[most_nodes]);

// d ln det Y / ds, by elimination with partial pivoting (off the axis, a
// leading block may be singular).
Complex log_derivative(Equations<Dual>& e);

}  // namespace quelvane::nodal
