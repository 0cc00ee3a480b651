// What a built design realizes, worked out once for every writer: each
// section's figures and the op-amp it needs, and, when the parts are not the
// exact ones, the same of the exact design and what the difference does to
// the whole filter.
#pragma once

#include "filter/design.h"
#include "analysis/response.h"
#include "analysis/sensitivity.h"

namespace quelvane {

struct SectionFigures {
    Figures built;
    double gbw_hz = 0;
    Figures ideal;  // of the exact design's section; the built ones when exact
    double ideal_gbw_hz = 0;
    Sensitivity sensitivity[6];  // of the built section, its parts as parts_of lists them
};

struct Analysis {
    SectionFigures sections[most_sections];  // as many as the built design has
    bool compared = false;  // built from parts other than the exact ones
    Deviation deviation;    // zero when not compared
    double f3db_hz = 0;     // of the exact design
};

// How much of it a writer needs: nothing (a drawing or a response), the
// sections' figures and op-amps (a netlist, a bill of materials), or all of
// it, the whole filter's figures and the sensitivities too.
enum class Depth { none, sections, everything };

// exact is null when built is the exact design.
Analysis analysed(const Design& built, const Design* exact, Depth depth = Depth::everything);

}  // namespace quelvane
