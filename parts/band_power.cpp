#include "parts/band_power.h"

#include <algorithm>

#include "analysis/nodal.h"

namespace quelvane {

namespace {

using nodal::Batch;
using nodal::lanes;


// The output's voltage for a unit right side in each row, by one transposed
// solve: the input's current enters the first node's row.
void batch_at(const Circuit& c, const double w[most_nodes], const double* hz, int count, double* out) {
    nodal::Equations<Batch> e;
    nodal::factored_at_hz(c, hz, count, e);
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
