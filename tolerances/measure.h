// How far a build of a design lands from the exact design, for the many
// builds of a Monte Carlo analysis: the figures deviation_of and figures_of
// tell (to about 1e-12), at a small fraction of their cost. The exact design
// is prepared once, its frequencies and magnitudes with it; each build is
// then evaluated as the polynomials of its sections in the frequency, real
// coefficients and no complex arithmetic, in loops the compiler vectorizes.
#pragma once

#include <array>
#include <span>

#include "analysis/deviation.h"
#include "analysis/response.h"
#include "tolerances/build.h"
#include "tolerances/followed.h"

namespace quelvane {

// The sweep toward the cutoff that deviation_of makes, from a decade inside
// the stop band, 200 steps a decade over two decades (its pass band's
// points: pass_band_points, in design/response.h).
constexpr int edge_steps = 400;

// One of deviation_of's sweeps toward an edge of the pass band: from a
// decade beyond from_hz, the frequency where the exact design reaches the
// level, toward the pass band.
struct Edge {
    double from_hz = 0;
    double level = 0;                          // a power ratio, |H|^2
    std::array<double, edge_steps + 1> hz{};   // the sweep's frequencies, in its order
    std::array<double, edge_steps + 1> x{}, u{};  // over the design's scale_hz, and squared
    int exact_step = 0;                        // the first of them that the exact design reaches
};

// The exact design, prepared for measuring builds against it: made by
// yardstick_of, then only read, so that any number of threads may measure
// against one (about 50 kB). Magnitudes are kept as power ratios |H|^2,
// or as the products of the sections' |N(jx)|^2 and |D(jx)|^2, with x the
// frequency over the design's table cutoff and u = x^2.
struct Yardstick {
    Cascade exact;
    Edge cutoff;  // the level the exact design has at its cutoff
    Edge f3db;    // half the power, from the exact design's -3 dB point
    std::array<double, pass_band_points> pass_band_u{};  // x^2 at each point of the pass band
    std::array<double, pass_band_points> exact_numerators{}, exact_denominators{}, exact_reciprocals{};
    // When every exact numerator is c x^k alone, their product is constant u^power.
    bool exact_monomial = false;
    double exact_constant = 1;
    int exact_power = 0;
    Figures figures[most_sections];                // each exact section's, as figures_of gives them
    double real_poles[most_sections] = {};         // a three-pole section's real pole, in x
    // For builds with a real op-amp: the frequency of each point of the
    // pass band in x, and where the built design's poles are with it, from
    // which each build's are followed.
    std::array<double, pass_band_points> pass_band_x{};
    double low_x = 0, high_x = 0;  // the least and the greatest x of the pass band and the edges' sweeps
    OpAmp opamp;
    Start starts[most_sections];
};

// cutoff_hz is the cutoff the exact design is told from (its table's, or
// the one given for its -3 dB point).
Yardstick yardstick_of(const Cascade& exact, double cutoff_hz);
// The same, for builds of the built design with its op-amp; with an ideal
// one, the same as without.
Yardstick yardstick_of(const Cascade& exact, double cutoff_hz, const Design& built);

struct Measured {
    Deviation deviation;              // as deviation_of(build, exact)
    Figures sections[most_sections];  // as figures_of(built section, 0, &exact section's figures)
};

// The build must have the exact design's kind, cutoff and sections (their
// number and orders): other values of its parts alone.
//
// The cutoff is deviation_of's: the first point of its sweep that reaches
// the exact design's level, then the crossing between it and the point
// before, found to four ulps by regula falsi where deviation_of halves the
// interval fifty times; the two agree to about 1e-15, but where the
// magnitude only touches the level inside that interval (each then finds
// a crossing of its own). A build whose sections are the exact design's,
// bit for bit, deviates by exactly 0 in both figures.
Measured measured(const Yardstick& yardstick, const Cascade& build);

Deviation deviation_measured(const Yardstick& yardstick, const Cascade& build);

// A build with the op-amp of the yardstick's built design: its figures as
// the whole circuit has them, analysis/circuit.h's and circuit_poles.h's
// (to about 1e-10), each section's poles followed from the built design's
// with the op-amp (the rare build whose poles cannot be followed so is
// measured as circuit_figures measures it). The deviation's edges are
// found as for a build without; where the sections load each other, by a
// scan from the start of each sweep. With an ideal op-amp, the same as
// the build's cascade.
Measured measured(const Yardstick& yardstick, const Build& build);

// The magnitude in dB at each frequency: response_at's, to about 1e-13 dB,
// with the logarithm of design/logarithm.h: the same bits on every platform.
void magnitudes_db(const Cascade& cascade, std::span<const double> hz, std::span<double> db);
double magnitude_db_at(const Cascade& cascade, double hz);
// The whole circuit's, with the op-amp; the cascade's where the sections
// do not load each other.
void magnitudes_db(const Build& build, std::span<const double> hz, std::span<double> db);
double magnitude_db_at(const Build& build, double hz);
// The group delay, as response_at has it for the cascade, or chain_delay
// where the sections load each other.
double group_delay_at(const Build& build, double hz);

}  // namespace quelvane
