// One random build of a design, as a Monte Carlo analysis draws it.
#pragma once

#include <cstddef>

#include "filter/design.h"
#include "tolerances/trials.h"

namespace quelvane {

// Trial `trial` of the built design: part k (as parts_of lists them,
// section by section) times its own factor, drawn from (seed, trial, k).
Design drawn(const Design& built, const Trials& trials, std::size_t trial);

// The threads trials asks for: its own number, or every core.
unsigned threads_of(const Trials& trials);

}  // namespace quelvane
