// A built filter as a value: its sections, each with its own parts. The
// exact design comes from the requirements; rounding, choosing parts or a
// tolerance draw each take one and give another.
#pragma once

#include "filter/elements.h"
#include "filter/opamp.h"
#include "filter/section.h"

namespace quelvane {

constexpr int most_sections = 10;

struct Design {
    Family family = Family::butterworth;
    Kind kind = Kind::lowpass;
    int order = 2;
    double cutoff_hz = 0;  // the cutoff its responses are told from
    int count = 0;         // sections
    Section sections[most_sections];
    OpAmp opamp;  // every section's
};

// The exact design of the requirements: every series part the equal
// element, the others the element values c (single precision, as the
// report computes them) or the row's scaled in double precision.
Design synthesized(const Requirements& asked, const Elements& elements);
Design synthesized(const Requirements& asked, const NormalizedRow& row);
// none where the family and order have no row.
std::optional<Design> synthesized(const Requirements& asked);

// Whether every part is an ordinary float: far enough apart, a cutoff and an
// equal element put the others beyond single precision, where nothing can
// be drawn or built.
bool within_single_precision(const Design& design);

// Every part of the design, section by section, each section's series parts
// first; returns their number.
int parts_of(const Design& design, Part parts[4 * most_sections]);

// The i-th computed element in the table's numbering (1 to order): the part
// that c[i] stands for, a feedback or shunt part.
const Part& computed_part(const Design& design, int i);
Part& computed_part(Design& design, int i);

}  // namespace quelvane
