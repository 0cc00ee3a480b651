#pragma once

namespace quelvane {

// Computes the element values of the design in the state and prints the
// drawing of its first sections and the table of the others. Prints nothing
// for a kind other than low-pass (1) or high-pass (2).
void search_data();

// The same report from the element values already in c, without the two
// newlines it starts with.
void draw_report();

}  // namespace quelvane
