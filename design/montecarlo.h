// Random builds of a design as it will be bought: every part drawn within
// its tolerance, the figures of each build measured from the exact design,
// and their spread. The same figures on every machine, compiler and number
// of threads.
#pragma once

#include <span>
#include <vector>

#include "design/result.h"

namespace quelvane {


// The built design's random builds, as result.trials asks.
MonteCarlo run_monte_carlo(const Result& result);

// The 5th, 50th and 95th percentiles of the builds' magnitude in dB and
// (unless left out) group delay at each frequency.
struct Band {
    std::vector<Percentiles> magnitude_db, group_delay_s;
};
Band band_of(const Result& result, std::span<const double> hz, bool with_delay = true);

}  // namespace quelvane
