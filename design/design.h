// A whole design as a value: what the dialogue or the command line chose,
// and the element values computed for it.
#pragma once

#include "design/section.h"

namespace quelvane {

struct Design {
    int family = 0;     // as the table's p: 0 Butterworth, 1 Bessel, 2 to 5 Chebyshev
    Kind kind = Kind::lowpass;
    int order = 2;
    double cutoff_hz = 0;        // as given: every frequency told or swept is placed from it
    double table_cutoff_hz = 0;  // the table's row is scaled to it: cutoff_hz, or that which puts the -3 dB point there
    double equal = 0;   // the equal element: ohms (low-pass) or farads (high-pass)
    double c[11] = {};  // c[1] to c[order]: farads (low-pass) or ohms (high-pass)
};

// The design in the state, once its element values are computed.
Design current_design();

// Chebyshev ripple in dB of a family, 0 for the others.
double ripple_db(int family);

constexpr int most_sections = 5;

// The sections, first to last; returns their number.
int sections_of(const Design& design, Section sections[most_sections]);

// A section as built and, when standard values are compared with the ideal
// design, the same section of that design and what it realizes: the figures
// of the built one are told apart by them (see figures_of).
struct Stage {
    Section built;
    bool compared = false;
    Section ideal;
    Figures reference;

    const Figures* reference_figures() const { return compared ? &reference : nullptr; }
};

// The stages of built, compared with ideal unless it is null; returns their number.
int stages_of(const Design& built, const Design* ideal, Stage stages[most_sections]);

}  // namespace quelvane
