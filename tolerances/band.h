// band_of within a given room: for tests, which make it small so that a
// few builds take several blocks of frequencies and are drawn again for
// each.
#pragma once

#include <cstddef>

#include "tolerances/montecarlo.h"

namespace quelvane {

struct BandRoom {
    std::size_t values = std::size_t{1} << 23;  // the builds' values held at once (64 MB)
    std::size_t kept = std::size_t{1} << 25;    // the builds' coefficients, kept while they fit (256 MB)
};

Band band_within(const Design& built, const Trials& trials, std::span<const double> hz, bool with_delay,
                 const Progress& progress, const BandRoom& room);

}  // namespace quelvane
