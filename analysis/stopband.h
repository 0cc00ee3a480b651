// The stop band an engineer asks for, and the order that meets it.
#pragma once

#include "filter/design.h"

namespace quelvane {

// How far below the pass-band gain (0 dB for these unity-gain sections) the
// design's response lies at hz, in dB.
double attenuation_db(const Design& design, double hz);

struct OrderFound {
    int order = 0;        // the smallest that meets the stop band; 0 for none
    double reached_db = 0;  // its attenuation, or the most any order reaches
    int best_order = 0;   // where no order meets it: the order that reaches the most
};

// The smallest order from 2 to 10 whose exact design of asked (its order
// left aside) attenuates at least db at hz. Not a monotonic search: a
// Bessel design of a higher order can attenuate less at a given frequency.
OrderFound order_for_stopband(Requirements asked, double hz, double db);

// The largest group delay of the design, its true peak (within far less
// than 1 %), not the largest of a sweep's points.
double peak_group_delay(const Design& design);

}  // namespace quelvane
