// A section's denominator in closed form from its parts, and the parts of
// one kind that give a wanted denominator with the others as they are: what
// the parts chooser works out thousands of times a design, so with nothing
// but arithmetic and square roots (the same bits on every machine).
#pragma once

#include "filter/section.h"

namespace quelvane {

// The values of a section's parts, as Section holds them.
struct Values {
    double series[3] = {};
    double computed[3] = {};
};

Values values_of(const Section& section);
Section with_values(const Section& section, const Values& values);

// D(x) = 1 + d[1] x + d[2] x^2 + d[3] x^3 with x = s / w, for an ideal
// op-amp. A unity-gain section's H is 1 / D (low-pass) or d[order] x^order
// / D (high-pass), so its magnitude follows from D alone.
struct Denominator {
    double d[4] = {1, 0, 0, 0};
};

Denominator denominator_of(Kind kind, int order, const Values& values, double w);

// Which parts to solve for: the series ones or the others.
enum class Group { series, computed };

// How hard a three-pole solution is looked for: from the values replaced
// (fast), or over the whole range within allows (slow).
enum class Search { near, thorough };

// Overwrites the parts of group in values with ones that give wanted, the
// other parts as they are, each within a factor within of the value it
// replaces; false, values unchanged, when there are none (real and
// positive). Two-pole sections in closed form: a pair of series parts is
// the two roots of a quadratic, each where it is nearer the part it
// replaces, the smaller first where that is a tie (their order does not
// change the response). Three-pole sections: near, the solution the secant
// method reaches from the values replaced, found for a design's own parts
// and the series values around them; thorough, the nearest to them of all
// that a fine scan finds.
bool solve_group(Kind kind, int order, Group group, const Denominator& wanted, double w, double within, Search search,
                 Values& values);

// What a denominator realizes, in the unit of x: its pole pair's natural
// frequency and Q and, of a cubic, its real pole.
struct Shape {
    double pole = 0;
    double f0 = 0;
    double q = 0;
};

// A cubic's real pole is the root Newton's method reaches from
// near_pole; false when the denominator has no such shape.
bool shape_of(const Denominator& denominator, int order, double near_pole, Shape& shape);

Denominator denominator_of(const Shape& shape, int order);

}  // namespace quelvane
