#pragma once

#include "filter/requirements.h"

namespace quelvane {

// c[1]..c[n]: farads for a low-pass design, ohms for a high-pass one; c[0]
// carries nothing.
struct Elements {
    float c[11] = {};
};

// The element values of the requirements from fd[p][n]: capacitors for a
// low-pass design, resistors for a high-pass one.
Elements element_values(const Requirements& asked);

// Whether every element value is an ordinary float: a cutoff and an equal
// element far enough apart put them beyond single precision (infinite, zero
// or without their full precision), where nothing can be drawn or built.
bool within_single_precision(const Requirements& asked, const Elements& elements);


}  // namespace quelvane
