// Designs made straight from the table, and random builds of them: each
// element and the equal element off by its own factor.
#pragma once

#include <cstdint>

#include "filter/design.h"

namespace test {

// Family as the table's index (0 Butterworth, 1 Bessel, 2 to 5 Chebyshev).
quelvane::Design exact_design(int family, quelvane::Kind kind, int order, double cutoff_hz, double equal);

// The design with every part times its own factor, uniform within the
// tolerance, drawn for the trial (parts numbered as parts_of lists them).
quelvane::Design random_build(const quelvane::Design& exact, double tolerance, std::uint64_t seed, std::uint32_t trial);

}  // namespace test
