// Random builds of a design and the shares of them that meet a stop band
// and a pass-band tolerance, worked out here on their own: each part drawn
// as tolerances/random.h documents it, each build's response from the
// poles of its sections' own circuits (circuit.h).
#pragma once

#include <cstdint>
#include <vector>

#include "circuit.h"

namespace test {

// A design as its circuits: its sections' parts in the design's order.
struct DesignCircuit {
    bool lowpass = true;
    double cutoff_hz = 0;  // where its pass band ends
    std::vector<SectionCircuit> sections;
};

// Uniform draws: each part within its tolerance (fractions), from a seed.
struct Draws {
    std::uint64_t seed = 1;
    double resistor_tolerance = 0.01, capacitor_tolerance = 0.05;
};

// Trial `trial` of the design: part k (section by section, each section's
// series parts first) times 1 + t u, u the uniform number in [-1, 1) of the
// top 53 bits of SplitMix64's word at (seed, trial, k, draw 0).
DesignCircuit drawn_build(const DesignCircuit& built, const Draws& draws, std::uint32_t trial);

// The builds that meet each limit, and both, of so many trials.
struct Met {
    long stop_band = 0, pass_band = 0, both = 0;
};

// The builds of built whose attenuation at stop_hz is at least stop_db, and
// whose magnitude over the pass band (601 points, three decades up to the
// cutoff) stays within passband_db of exact's.
Met met_by_builds(const DesignCircuit& exact, const DesignCircuit& built, const Draws& draws, long trials, double stop_hz,
                  double stop_db, double passband_db);

// Where the design first reaches half the power on the way from a decade
// inside its stop band (from near_hz) into its pass band.
double half_power_hz(const DesignCircuit& d, double near_hz);

// The ceil(p N / 100)-th smallest, as a nearest-rank percentile.
double nearest_rank(std::vector<double> values, double p);

}  // namespace test
