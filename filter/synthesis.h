// From a prototype's poles to the normalized element values of its
// unity-gain Sallen-Key cascade, as the table fd lists them: 1-ohm
// resistors, 1 rad/s, each value a capacitor in farads (its reciprocal the
// resistor of a high-pass design with 1-farad capacitors).
#pragma once

#include "filter/family.h"
#include "filter/prototype.h"

namespace quelvane {

// c[1..order] in the table's order: an even order's two-pole sections as
// (feedback, shunt) pairs in ascending Q; an odd order's three-pole section
// first (shunt at its first junction, feedback, shunt at the amplifier
// input), with the real pole and the lowest-Q pair, then the pairs.
struct NormalizedRow {
    int order = 0;
    double c[most_prototype_order + 1] = {};
};

// False, row unchanged, for no prototype (see prototype_of) or a three-pole
// section no positive values realize.
bool normalized_row(Family family, int order, NormalizedRow& row);

// The same from poles given; false too for poles outside the left
// half-plane or a pair with Q below 1/2.
bool normalized_row(const Prototype& prototype, NormalizedRow& row);

}  // namespace quelvane
