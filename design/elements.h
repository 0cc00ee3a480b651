#pragma once

namespace quelvane {

// Fills c[1]..c[n] from fd[p][n] for the design in the state: capacitors for
// a low-pass design (k = 1), resistors for a high-pass one (k = 2).
void element_values();

}  // namespace quelvane
