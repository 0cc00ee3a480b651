// Many builds of one design evaluated at once, for the spread of their
// response: a table with a row for each coefficient of the sections'
// polynomials and a lane (column) for each build, so that the loops run
// over the builds, which the compiler vectorizes. Each lane's figures are
// those of the build's own cascade, to the bit: its power ratio as
// magnitudes_db has it before the logarithm, its group delay as
// response_at has it.
#pragma once

#include <cstddef>

#include "analysis/response.h"
#include "tolerances/build.h"

namespace quelvane {

// The most lanes evaluated in one call.
constexpr std::size_t most_lanes = 128;

// Where each build's coefficients are: the same for every build of a
// design, whose parts change their values and nothing else. Numerators and
// denominators are kept as |p(jx)|^2 = e(u)^2 + u o(u)^2 needs them (see
// tolerances/measure.cpp); when every numerator is a constant, their
// product alone.
struct Lanes {
    int count = 0;  // sections
    int numerator_degrees[most_sections] = {}, denominator_degrees[most_sections] = {};
    bool constant_numerator = false;
    int numerator_rows[most_sections] = {}, denominator_rows[most_sections] = {};  // each one's first row
    int rows = 0;                                                                   // a build's coefficients
    // Where the sections load each other: instead, for each section's
    // chain matrix (tolerances/chain.h) and each of its entries a, b, c, d
    // and the divisor, the rows of the entry's and then of its
    // derivative's even and odd parts.
    bool chained = false;
    int entry_degrees[most_sections][5] = {}, entry_rows[most_sections][5] = {};
};

Lanes lanes_of(const Cascade& design);
// A design with its op-amp, as build_of has it.
Lanes lanes_of(const Build& design);

// A table: row r of lane i at values[r * stride + i].
struct Table {
    double* values = nullptr;
    std::size_t stride = 0;
};

// Writes a build of the design (the same sections and degrees) to lane i.
void put_lane(const Lanes& lanes, const Cascade& build, Table table, std::size_t lane);
void put_lane(const Lanes& lanes, const Build& build, Table table, std::size_t lane);

// For lanes 0 to count - 1 (at most most_lanes) of the table: |H(jx)|^2 at
// u = x^2, and the group delay at x, in seconds for the design's scale.
void powers_at(const Lanes& lanes, Table table, std::size_t count, double u, double* powers);
void delays_at(const Lanes& lanes, Table table, std::size_t count, double x, double scale_hz, double* delays);
// The same for chained lanes: chain_power's and chain_delay's, to the bit.
void chain_powers_at(const Lanes& lanes, Table table, std::size_t count, double x, double* powers);
void chain_delays_at(const Lanes& lanes, Table table, std::size_t count, double x, double scale_hz, double* delays);

}  // namespace quelvane
