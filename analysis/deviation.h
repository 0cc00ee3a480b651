// How far the built filter lands from the ideal one, its parts and its
// op-amp both.
#pragma once

#include <optional>

#include "filter/design.h"

namespace quelvane {

// How far other parts move the built filter from the ideal one: the shift
// of its -3 dB point, the shift of the frequency where the magnitude falls
// to the level the ideal one has at the cutoff (none where the built one
// never climbs back to it), and the largest difference of the magnitudes
// across the pass band.
struct Deviation {
    std::optional<double> f3db_shift = 0.0;    // a fraction: 0.01 is 1 % higher
    std::optional<double> cutoff_shift = 0.0;
    double pass_band_db = 0;
};

Deviation deviation_of(const Design& built, const Design& ideal);

}  // namespace quelvane
