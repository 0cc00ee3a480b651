#pragma once

#include "filter/design.h"

namespace quelvane {

// Computes the element values of the requirements and prints the drawing
// of its first sections and the table of the others.
void search_data(const Requirements& asked);

// The same report of a design, without the two newlines it starts with:
// every part with its own value.
void draw_report(const Design& design);

}  // namespace quelvane
