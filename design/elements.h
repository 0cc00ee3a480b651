#pragma once

#include "design/section.h"

namespace quelvane {

// Fills c[1]..c[n] from fd[p][n] for the design in the state: capacitors for
// a low-pass design (k = 1), resistors for a high-pass one (k = 2).
void element_values();

// Whether every element value of a design (family as p, cutoff in hertz, the
// equal element in ohms or farads) is a normal float as element_values
// stores it: neither infinite nor zero nor without its full precision.
bool element_values_normal(int family, Kind kind, int order, float cutoff_hz, float equal);

}  // namespace quelvane
