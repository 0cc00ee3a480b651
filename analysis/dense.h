// Small dense real matrices for the whole filter's state equations: one
// state a capacitor's charge or an op-amp's integrator, 40 at most. Every
// loop runs in a fixed order with plain products and sums, so the figures
// are the same bits wherever the program runs.
#pragma once

#include "filter/design.h"

namespace quelvane {

// A two-pole section has four unknowns with a real op-amp (a, p, o and the
// op-amp's own node), a three-pole one five; its states are fewer.
constexpr int most_states = 4 * most_sections;

// n by n, row by row, packed: the rows of a small matrix stay in one run of
// memory. Left unset until written.
struct Square {
    int n = 0;
    double at[most_states * most_states];

    double& operator()(int i, int j) { return at[i * n + j]; }
    double operator()(int i, int j) const { return at[i * n + j]; }
};

struct Vector {
    int n = 0;
    double at[most_states];

    double& operator[](int i) { return at[i]; }
    double operator[](int i) const { return at[i]; }
};

Square zero_square(int n);
Square identity(int n);
Vector zero_vector(int n);

// a b, and the others as their names say.
Square product(const Square& a, const Square& b);
Square transposed(const Square& a);
Vector product(const Square& a, const Vector& x);
Vector row_product(const Vector& row, const Square& a);  // row a
double dot(const Vector& a, const Vector& b);
// The largest column sum of magnitudes.
double norm_1(const Square& a);

// x + F x, where F is Phi - I for a propagator Phi: the states move by the
// small difference, which keeps the digits that adding one would lose.
void advance(const Square& f, Vector& x);

// A x = b by elimination with partial pivoting, and A^-1 the same way;
// false for a singular A.
bool solve(Square a, Vector& b);
bool inverse(Square a, Square& out);

}  // namespace quelvane
