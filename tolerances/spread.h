// The spread of a design's figures over its random builds.
#pragma once

#include "filter/design.h"
#include "tolerances/percentile.h"

namespace quelvane {

struct MonteCarlo {
    long trials = 0;
    // Changes from the exact design, as fractions (0.01 is 1 % higher) and
    // in dB: each section's f0 and Q, the cutoff, the -3 dB point, the pass
    // band. A percentile that falls on a build without a crossing is NaN.
    Percentiles f0_change[most_sections], q_change[most_sections];
    Percentiles cutoff_shift, f3db_shift, passband_db;
    double stopband_share = 0;  // of the builds that still meet the stop band, with one
    double passband_share = 0;  // of those within the pass-band tolerance, with one
    double yield = 0;           // of those that meet every limit given
};

}  // namespace quelvane
