// The whole circuit's power gain |H|^2 at many frequencies, four at a time
// on the imaginary axis (analysis/nodal.h's batches): what the GBW searches
// and the chooser's loading ask for hundreds of times a run.
#pragma once

#include "analysis/circuit.h"

namespace quelvane {

// power_at at each of count frequencies (to rounding: the solve is
// another, the transposed one).
void powers_at(const Circuit& circuit, const double* hz, int count, double* out);

}  // namespace quelvane
