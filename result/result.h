// A design as every writer takes it: what was asked, the exact design, the
// one to build, and what it realizes.
#pragma once

#include "analysis/analysis.h"
#include "analysis/limits.h"
#include "parts/series.h"
#include "tolerances/spread.h"
#include "tolerances/trials.h"

namespace quelvane {

struct Result {
    Requirements asked;
    Choice choice;
    Design exact;
    Design built;  // the exact design itself when the choice is exact
    Analysis analysis;
    Limits limits;
    Trials trials;  // the parts' tolerances, and the random builds asked for
    double stopband_reached_db = 0;  // by the built design, when a stop band is given
    MonteCarlo monte_carlo;          // of the builds trials asks for; none (0 trials) without
    // 1-based: the first section for which no parts within a factor of three
    // of the exact ones exist; 0 when the design is built.
    int unbuilt_section = 0;

    bool stopband_met() const { return stopband_reached_db >= limits.stopband.db; }

    // The exact design beside the built one, or null when they are one.
    const Design* compared() const { return analysis.compared ? &exact : nullptr; }
};

// The requirements built with their parts chosen, measured against its
// limits, and analysed as deep as asked.
Result result_of(const Requirements& asked, Choice choice, const Limits& limits = {}, Depth depth = Depth::everything);

// Whether every part of the exact and the built design is an ordinary float.
bool within_single_precision(const Result& result);
bool within_single_precision(const Design& design);

}  // namespace quelvane
