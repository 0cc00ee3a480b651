// How far a design's response lies below its pass band at a frequency of
// the stop band.
#pragma once

#include "filter/design.h"

namespace quelvane {

// How far below the pass-band gain (0 dB for these unity-gain sections) the
// design's response lies at hz, in dB.
double attenuation_db(const Design& design, double hz);

}  // namespace quelvane
