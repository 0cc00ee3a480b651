// band_of within a given room: for tests, which make it small so that a
// few builds take the ways that many builds take.
#pragma once

#include <cstddef>

#include "tolerances/montecarlo.h"

namespace quelvane {

// In doubles.
struct BandRoom {
    std::size_t kept = std::size_t{1} << 25;  // the builds' coefficients, kept while they fit (256 MB)
    // With them kept, the builds' values at the few frequencies a thread
    // works on at a time, in its cache (512 kB); else the builds' values at
    // a block of frequencies, on all threads (64 MB).
    std::size_t per_thread = std::size_t{1} << 16, per_block = std::size_t{1} << 23;
};

Band band_within(const Design& built, const Trials& trials, std::span<const double> hz, bool with_delay,
                 const Progress& progress, const BandRoom& room);

}  // namespace quelvane
