#pragma once

#include <string>

#include "analysis/limits.h"
#include "filter/requirements.h"

namespace quelvane {

// For every family, the smallest order that meets the stop band, the
// attenuation it reaches there and the largest group delay of that design,
// as CSV; an empty order where none does, with what order 10 reaches.
// asked gives the kind, cutoff and equal element; its family and order are
// left aside.
std::string families_table(const Requirements& asked, const Stopband& stopband);

}  // namespace quelvane
