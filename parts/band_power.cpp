#include "parts/band_power.h"

#include <algorithm>
#include <numbers>

#include "analysis/nodal.h"

namespace quelvane {

namespace {

using nodal::Batch;
using nodal::lanes;

constexpr double two_pi = 2 * std::numbers::pi;

// The output's voltage for a unit right side in each row, by one transposed
// solve: the input's current enters the first node's row.
void batch_at(const Circuit& c, const double w[most_nodes], const double* hz, int count, double* out) {
    nodal::Pack omega;
    for (int l = 0; l < lanes; ++l) omega.set(l, two_pi * hz[std::min(l, count - 1)]);
    nodal::Equations<Batch> e;
    nodal::assemble_on_axis(c, omega, e);
    nodal::factor(e);
    Batch z[most_nodes];
    nodal::solve_transposed(e, w, z);
    const Batch h = z[0] * e.input;
    const nodal::Pack power = h.re * h.re + h.im * h.im;
    for (int l = 0; l < count; ++l) out[l] = power[l];
}

}  // namespace

void powers_at(const Circuit& c, const double* hz, int count, double* out) {
    double w[most_nodes] = {};
    const int last = c.nodes - 1;
    for (int k = 0; k < c.term_count[last]; ++k) w[c.terms[last][k]] = 1;
    for (int i = 0; i < count; i += lanes) batch_at(c, w, hz + i, std::min(lanes, count - i), out + i);
}

}  // namespace quelvane
