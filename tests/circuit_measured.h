// A build with a real op-amp measured the long way, on the whole circuit
// (analysis/circuit.h, circuit_poles.h): what the Monte Carlo's fast figures
// of the same build must be.
#pragma once

#include "tolerances/measure.h"

namespace test {

// Against the exact design with an ideal op-amp: each section's figures
// as circuit_figures has them, the edges by deviation_of's sweep and fifty
// halvings on the circuit's power gain, the pass band at each of its
// points.
quelvane::Measured circuit_measured(const quelvane::Design& exact, const quelvane::Design& build);

// The circuit's attenuation in dB at hz.
double circuit_attenuation_db(const quelvane::Design& build, double hz);

}  // namespace test
