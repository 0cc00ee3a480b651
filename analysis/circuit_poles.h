// Each section's poles and figures with the design's op-amp, from the poles
// of the whole circuit: the zeros of its nodal determinant, each followed
// from where it is with an ideal op-amp as the op-amp's departures from the
// ideal one (1/A0, 1/GBW, Rout, Cin) grow from nothing to what they are.
// So the pair stays the pair and the real pole the real pole, whatever the
// op-amp's own poles do nearby.
#pragma once

#include "analysis/circuit.h"

namespace quelvane {

// In rad/s: a three-pole section's real pole, and the pair (conjugates with
// pair[0] above the axis, or two real poles).
struct SectionPoles {
    double real = 0;
    Complex pair[2];
};

struct CircuitPoles {
    SectionPoles sections[most_sections];
    int count = 0;
    // Every pole followed to the end; otherwise where they were when a step
    // of a millionth of the way no longer converged.
    bool followed = true;
};

// references, when given, are the sections' figures that tell a three-pole
// section's real pole among three real ones, as figures_of has it.
CircuitPoles circuit_poles(const Design& design, const Figures* references = nullptr);

// The same from known poles, those of near (a design of the same sections
// whose parts or op-amp differ: a step of a solve, a difference for its
// Jacobian, another GBW), each section's followed from there as the parts
// and the op-amp move from near's to the design's; where that does not
// converge in small steps, from the ideal op-amp as above. Known poles of
// another count of sections, or not followed to the end, are not used.
CircuitPoles circuit_poles(const Design& design, const Design& near, const CircuitPoles& known,
                           const Figures* references = nullptr);

// The figures of a section's poles, as figures_of tells them for the section.
Figures figures_of(const SectionPoles& poles, int order);

// Each section's figures with the design's op-amp; with an ideal one,
// figures_of each section.
void circuit_figures(const Design& design, Figures out[most_sections], const Figures* references = nullptr);

// Section i's figures alone, as circuit_figures has them: where one part
// moves, the other sections' poles need not be followed again.
Figures circuit_section_figures(const Design& design, int i, const Figures* references = nullptr);

}  // namespace quelvane
