// Random builds of a design as it will be bought: every part drawn within
// its tolerance, the figures of each build measured from the exact design,
// and their spread. The same figures on every machine, compiler and number
// of threads.
#pragma once

#include <span>
#include <vector>

#include "analysis/limits.h"
#include "filter/design.h"
#include "tolerances/blocks.h"
#include "tolerances/spread.h"
#include "tolerances/trials.h"

namespace quelvane {

// Random builds of the built design as trials asks, each with the built
// design's op-amp (which has no tolerance), measured against the exact
// design with an ideal op-amp and its limits: with a real op-amp every
// figure is the whole circuit's (analysis/circuit.h). Progress, if given,
// is told how far the work has come a few times a second, on the calling
// thread alone, which then waits for the others instead of working beside
// them.
MonteCarlo run_monte_carlo(const Design& exact, const Design& built, const Trials& trials, const Limits& limits,
                           const Progress& progress = {});

// The 5th, 50th and 95th percentiles of the builds' magnitude in dB and
// (unless left out) group delay at each frequency: those of the builds'
// magnitude_db_at and response_at (with an op-amp, of their Build's
// magnitude_db_at and group_delay_at), to the bit. Progress as for
// run_monte_carlo.
struct Band {
    std::vector<Percentiles> magnitude_db, group_delay_s;
};
Band band_of(const Design& built, const Trials& trials, std::span<const double> hz, bool with_delay = true,
             const Progress& progress = {});

}  // namespace quelvane
