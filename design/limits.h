// What a built filter must still do: the stop band asked for, the pass
// band's tolerance, and the parts' tolerances it is built with.
#pragma once

#include <cstdint>

#include "design/random.h"

namespace quelvane {

struct Stopband {
    bool given = false;
    double hz = 0;
    double db = 0;  // the least attenuation there, below the pass-band gain
};

struct Limits {
    Stopband stopband;
    double passband_db = -1;  // the most the pass band may move; negative for none

    bool any() const { return stopband.given || passband_db >= 0; }
};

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
