// Where a design is 3 dB down, and the cutoff to scale the table to for a
// -3 dB point of one's choosing.
#pragma once

#include <optional>

#include "analysis/limits.h"
#include "filter/design.h"

namespace quelvane {

// The frequency where the response, coming from the stop band, first rises
// to half the power of the sections' unity gain. The reference is 0 dB even
// where an even-order Chebyshev design peaks above it by its ripple. None
// for a design that does not reach it within a decade of its cutoff.
std::optional<double> f3db_hz(const Design& design);

// The cutoff to scale the normalized row of kind to so that the design's
// -3 dB point falls on hz: that point of the row itself at a cutoff of 1 Hz
// tells how far it lies from the row's cutoff, either way.
double table_cutoff_for(const NormalizedRow& row, Kind kind, double hz);

// The requirements with their table cutoff placed: as it is for a cutoff at
// the table's, scaled for one at the -3 dB point, the cutoff given kept in
// given_hz. None where the scaled cutoff is no ordinary float.
std::optional<Requirements> placed(Requirements asked, const NormalizedRow& row);

// The table cutoff that puts the pass-band edge where the row's response is
// attenuated exactly the pass band's most, for a family without a ripple
// (whose response falls all the way); none where it never falls that far
// within four decades of it. Rounded to single precision away from the
// edge, so that the design keeps to the pass band.
std::optional<float> cutoff_for_passband(const NormalizedRow& row, Kind kind, const Passband& pass);

// The requirements with their table cutoff placed by the pass band: a
// rippled family's ripple edge on the pass-band edge, another family's
// response attenuated there by exactly the most allowed.
std::optional<Requirements> placed_by_passband(Requirements asked, const NormalizedRow& row, const Passband& pass);

}  // namespace quelvane
