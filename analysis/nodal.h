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
// b = v(b) - v(p) (three). Near a sharp resonance the nodes swing together,
// far above the input: written in node voltages the rows cancel, losing
// about Q squared units of rounding; in these differences about Q, as the
// section's own polynomial does. With an ideal op-amp d = 0. The
// determinant is the same.
#pragma once

#include <complex>

#include "analysis/circuit.h"

namespace quelvane::nodal {

constexpr int band = Circuit::band;
// Partial pivoting moves rows up by as many as lie below the diagonal.
constexpr int width = 3 * band + 1;

// Beside the Dual's below.
using quelvane::reciprocal;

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

// Four complex numbers at once, lane by lane, with std::complex's own
// formulas: four frequencies solved side by side, two to each of the
// vector registers every x86-64 has, so that the chains of dependent steps
// of two pairs overlap (a single pair runs 30 % slower; four to a 32-byte
// vector, which baseline x86-64 emulates, slower still). Each lane's
// operations are IEEE operations as a lone number's are, so the same bits.
constexpr int lanes = 4;
#if defined(__GNUC__) && !defined(QUELVANE_PLAIN_PACK)
using Native = double __attribute__((vector_size(2 * sizeof(double))));
struct Pack {
    Native half[2];
    double operator[](int i) const { return half[i / 2][i % 2]; }
    void set(int i, double x) { half[i / 2][i % 2] = x; }
};
#define QUELVANE_PACK_OPERATOR(op)                                                  \
    inline Pack operator op(const Pack& a, const Pack& b) {                         \
        return {{a.half[0] op b.half[0], a.half[1] op b.half[1]}};                  \
    }                                                                               \
    inline Pack operator op(const Pack& a, double k) { return {{a.half[0] op k, a.half[1] op k}}; } \
    inline Pack operator op(double k, const Pack& a) { return {{k op a.half[0], k op a.half[1]}}; }
#else
struct Pack {
    double v[lanes] = {};
    double operator[](int i) const { return v[i]; }
    void set(int i, double x) { v[i] = x; }
};
#define QUELVANE_PACK_OPERATOR(op)                                 \
    inline Pack operator op(Pack a, const Pack& b) {               \
        for (int i = 0; i < lanes; ++i) a.v[i] = a.v[i] op b.v[i]; \
        return a;                                                  \
    }                                                              \
    inline Pack operator op(Pack a, double k) {                    \
        for (int i = 0; i < lanes; ++i) a.v[i] = a.v[i] op k;      \
        return a;                                                  \
    }                                                              \
    inline Pack operator op(double k, Pack a) {                    \
        for (int i = 0; i < lanes; ++i) a.v[i] = k op a.v[i];      \
        return a;                                                  \
    }
#endif
QUELVANE_PACK_OPERATOR(+)
QUELVANE_PACK_OPERATOR(-)
QUELVANE_PACK_OPERATOR(*)
QUELVANE_PACK_OPERATOR(/)
#undef QUELVANE_PACK_OPERATOR
inline Pack operator-(const Pack& a) { return 0.0 - a; }
inline Pack& operator+=(Pack& a, const Pack& b) { return a = a + b; }

inline Pack broadcast(double x) { return Pack{} + x; }

struct Batch {
    Pack re, im;  // Batch{} is zero; an array of them is left unset
};

inline Batch operator+(const Batch& a, const Batch& b) { return {a.re + b.re, a.im + b.im}; }
inline Batch operator-(const Batch& a, const Batch& b) { return {a.re - b.re, a.im - b.im}; }
inline Batch operator*(const Batch& a, const Batch& b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Batch operator*(const Batch& a, double k) { return {a.re * k, a.im * k}; }
inline Batch operator+(const Batch& a, double k) { return {a.re + k, a.im}; }
inline Batch& operator+=(Batch& a, const Batch& b) { return a = a + b; }
inline Batch& operator-=(Batch& a, const Batch& b) { return a = a - b; }
// One division a lane, where std::complex has two.
inline Batch reciprocal(const Batch& a) {
    const Pack inverse = 1.0 / (a.re * a.re + a.im * a.im);
    return {a.re * inverse, -a.im * inverse};
}

// Left unset where a solve does not read them: zeroing them costs as much
// as the hot solve's arithmetic.
template <class T>
struct Equations {
    int n = 0;
    // Past the last node, rows of the identity: the elimination's inner
    // loops then run a fixed band's length, which the compiler unrolls.
    T at[most_nodes + band][width];
    T rho[most_sections];  // each output row's weight of its currents
    T input;               // the right side, at the first node, for a unit input
    T inverse[most_nodes];  // the pivots' reciprocals, once factored
    const bool (*pattern)[2 * band + 1] = nullptr;  // the circuit's

    bool entry(int i, int j) const { return pattern[i][j - i + band]; }

    T& operator()(int i, int j) { return at[i][j - i + band]; }
    const T& operator()(int i, int j) const { return at[i][j - i + band]; }
};

// The equations at s, the op-amp's departures from the ideal one scaled by
// t (0: ideal, 1: as it is), for following the poles from the ideal ones.
template <class T>
void assemble(const Circuit& circuit, T s, double t, Equations<T>& e);

// The same on the imaginary axis, s = j omega, for a batch of frequencies:
// the parts' admittances G + j omega C without multiplying by a zero.
void assemble_on_axis(const Circuit& circuit, const Pack& omega, Equations<Batch>& e);

// L U in place without row exchanges: on the imaginary axis every leading
// block is a stable circuit's, whose determinant does not vanish.
template <class T>
void factor(Equations<T>& e);

// Assembled on the axis and factored at up to `lanes` frequencies in hertz
// side by side, the last one again where there are fewer.
void factored_at_hz(const Circuit& circuit, const double* hz, int count, Equations<Batch>& e);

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
template <class T>
void solve_transposed(const Equations<T>& e, const double w[most_nodes], T z[most_nodes]);

// det Y and d ln det Y / ds, by elimination with partial pivoting (off the
// axis, a leading block may be singular).
struct Determinant {
    Complex value, log_derivative;
};
Determinant determinant(Equations<Dual>& e);

}  // namespace quelvane::nodal
