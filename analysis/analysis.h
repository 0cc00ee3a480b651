// What a built design realizes, worked out once for every writer: each
// section's figures and the op-amp it needs, and, when the parts are not the
// exact ones, the same of the exact design and what the difference does to
// the whole filter.
#pragma once

#include "analysis/deviation.h"
#include "analysis/response.h"
#include "analysis/sensitivity.h"
#include "filter/design.h"

namespace quelvane {

struct SectionFigures {
    Figures built;
    double gbw_hz = 0;
    Figures ideal;  // of the exact design's section; the built ones when exact
    double ideal_gbw_hz = 0;
    Sensitivity sensitivity[6];  // of the built section, its parts as parts_of lists them
};

// The part whose tolerance moves the filter's pass band the most.
struct MostSensitive {
    int section = 0;  // 1-based; 0 where no part moves it (no tolerances)
    Part part;
    double tolerance = 0;     // a fraction
    double pass_band_db = 0;  // the most that tolerance moves the pass band, either way
};

struct Analysis {
    SectionFigures sections[most_sections];  // as many as the built design has
    bool compared = false;  // built from parts other than the exact ones
    double f3db_hz = 0;     // of the exact design
    Deviation deviation;    // no change when not compared
    int largest_gbw_section = 0;  // 1-based: the section that needs the most
    double largest_gbw_hz = 0;
    MostSensitive most_sensitive;
};

// What is worked out: each section's figures and op-amp, the whole
// filter's (its -3 dB point and deviation), and the parts' sensitivities
// with the tolerances that weigh them.
struct AnalysisNeeds {
    bool sections = false;
    bool filter = false;
    bool sensitivities = false;
    double resistor_tolerance = 0.01;
    double capacitor_tolerance = 0.05;
};

// exact is null when built is the exact design.
Analysis analysed(const Design& built, const Design* exact, const AnalysisNeeds& needs);

}  // namespace quelvane
