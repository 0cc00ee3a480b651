// The random builds asked for: how many, from which seed, and the parts'
// tolerances they are drawn within.
#pragma once

#include <cstdint>

#include "tolerances/random.h"

namespace quelvane {

// Random builds of a design: each part drawn within its tolerance, from a
// seed, the same on every machine.
struct Trials {
    long count = 0;  // 0 for none
    std::uint64_t seed = 1;
    double resistor_tolerance = 0.01;  // fractions: 0.01 for 1 %
    double capacitor_tolerance = 0.05;
    Distribution distribution = Distribution::uniform;  // normal: the tolerance is 3 sigma
    int threads = 0;  // 0 for every core
};

}  // namespace quelvane
