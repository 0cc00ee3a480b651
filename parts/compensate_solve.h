// Newton's method on the parts each section computes (a low-pass section's
// capacitors, a high-pass section's resistors) against every section's
// figures with the design's op-amp at once: the whole circuit's poles, each
// section loading the one before it.
#pragma once

#include "analysis/circuit_poles.h"
#include "filter/denominator.h"
#include "filter/design.h"

namespace quelvane::compensating {

// A solved part further than this from the exact one stands for
// a section out of reach: its figures flatten out as the part runs away (a
// capacitor toward nothing, a high-pass section's resistors toward a Q they
// never reach).
constexpr double most_change = 100;

struct Solve {
    bool solved = false;
    int failed_section = 0;  // 1-based, when not solved
};

constexpr int most_unknowns = most_order;

// The derivatives of the figures' logarithms (section by section: a
// three-pole section's real pole, then f0 and Q) in the logarithms of the
// parts (section by section, as Section::computed has them).
struct Jacobian {
    double at[most_unknowns][most_unknowns] = {};
    bool known = false;  // else worked out by differences to begin with
};

// A design and its circuit's poles with its op-amp: where a solve starts
// the poles of the designs it tries from.
struct Known {
    Design design;
    CircuitPoles poles;  // none while count is 0
};

// Overwrites the computed parts of design (or its series parts) so that,
// with its op-amp, every section's pair and real pole are wanted's (to a
// part in 10^10 of each), each part within most_change of exact's; on
// failure, the design as far as it got and the section that stopped it.
// jacobian, where known, is the one to begin with; it is left as the last
// one. known, where given, is a nearby design and its poles to start the
// circuit's from, and is left as the design as solved and its poles.
Solve solve_parts(Design& design, const Design& exact, const Figures wanted[most_sections], Jacobian& jacobian,
                  Group group = Group::computed, Known* known = nullptr);

// Each section's figures with the design's op-amp, the wanted ones telling
// a three-pole section's real pole; false where the poles could not be
// followed to the end.
bool figures_with_opamp(const Design& design, const Figures wanted[most_sections], Figures out[most_sections]);

// The exact design's parts compensated for the op-amp: each section alone
// first (driven from an ideal source, loading nothing), then the cascade as
// a whole from there. start, when given, holds parts to begin from (those
// solved for a nearby op-amp), and near a design (with its op-amp) and its
// poles to start the circuit's poles from (an Attempt's). No search for a
// GBW that would do.
struct Attempt {
    Design design;  // with the op-amp; as far as it got on failure
    int failed_section = 0;
    // On failure, whether every section alone was compensated: the cascade
    // as a whole was not.
    bool cascade_failed = false;
    CircuitPoles poles;  // the design's, once compensated
};
Attempt attempted(const Design& exact, const OpAmp& opamp, const Design* start = nullptr, const Known* near = nullptr);

// The exact design's sections' figures with an ideal op-amp.
void ideal_figures(const Design& exact, Figures out[most_sections]);

}  // namespace quelvane::compensating
