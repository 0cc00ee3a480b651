// How far a design's response lies below its pass band: at a frequency of
// the stop band, and at worst over the pass band asked for.
#pragma once

#include "filter/design.h"

namespace quelvane {

// How far below the pass-band gain (0 dB for these unity-gain sections) the
// design's response lies at hz, in dB.
double attenuation_db(const Design& design, double hz);

// The most the design's response is attenuated, from 0 dB, over the pass
// band up to edge_hz for a low-pass design (from it for a high-pass one),
// over the three decades where a response is told flat.
double passband_attenuation_db(const Design& design, double edge_hz);

}  // namespace quelvane
