// How much a section's f0 and Q move per part: the classical sensitivity
// S = d ln y / d ln x, at the parts as built.
#pragma once

#include "filter/design.h"

namespace quelvane {

struct Sensitivity {
    double f0 = 0, q = 0;
};

// For the section's parts in the order parts_of lists them. A three-pole
// section's f0 and Q are those of its pole pair; reference tells its poles
// apart as figures_of does.
void sensitivities_of(const Section& section, Sensitivity out[6], const Figures* reference = nullptr);

// The same of section `section` of the design with its real op-amp: the
// whole circuit's figures of that section as each of its parts moves,
// references telling each section's poles apart.
void sensitivities_with_opamp(const Design& design, int section, Sensitivity out[6], const Figures* references);

// How the section's gain moves, in dB, at each of the count frequencies hz
// for a relative change of its f0 and of its Q (its real pole held):
// d dB / d ln f0 and d dB / d ln Q, with its figures as they are.
void gain_slopes(const Section& section, const Figures& figures, const double* hz, int count, double* f0_slope,
                 double* q_slope);

}  // namespace quelvane
