#pragma once

#include <string>

#include "result/result.h"

namespace quelvane {

// For every family, the smallest order that meets the stop band, the
// attenuation it reaches there and the largest group delay of that design,
// as CSV; an empty order where none does, with the figures of the order that
// comes nearest.
std::string families_table(const Result& result);

}  // namespace quelvane
