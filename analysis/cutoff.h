// Where a design is 3 dB down, and the cutoff to scale the table to for a
// -3 dB point of one's choosing.
#pragma once

#include "filter/design.h"

namespace quelvane {

// The frequency where the response, coming from the stop band, first rises
// to half the power of the sections' unity gain. The reference is 0 dB even
// where an even-order Chebyshev design peaks above it by its ripple.
double f3db_hz(const Design& design);

// The cutoff to scale the table's row of family and order to so that the
// design's -3 dB point falls on hz: that point of the row itself at a cutoff
// of 1 Hz tells how far it lies from the table's cutoff, either way.
double table_cutoff_for(Family family, Kind kind, int order, double hz);

// The requirements with their table cutoff placed: as it is for a cutoff at
// the table's, scaled for one at the -3 dB point, the cutoff given kept in
// given_hz. fc is 0 where the scaled cutoff is no ordinary float.
Requirements placed(Requirements asked);

}  // namespace quelvane
