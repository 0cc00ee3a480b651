// A run's result as every writer takes it: what was asked, the exact design,
// the one to build and every figure an output shows, worked out once and
// never changed after; or why there is none.
#pragma once

#include <vector>

#include "analysis/analysis.h"
#include "analysis/curves.h"
#include "result/study.h"
#include "tolerances/montecarlo.h"

namespace quelvane {

// Why a run has no design, and the exit status that says so.
enum class Refusal {
    none,
    beyond_single_precision,  // the cutoff and the equal element put the element values there
    cutoff_beyond_single_precision,  // the table's cutoff for a -3 dB point there
    no_order,  // no order meets the stop band
    no_parts,  // no parts within the chooser's bounds build a section
};

struct Refused {
    Refusal why = Refusal::none;
    int status = 0;
    double most_db = 0;  // no order: the most any order reaches
    int best_order = 0;  // and which
    int section = 0;     // no parts: the first section without them, 1-based
};

// A family's row of the families table: the smallest order that meets the
// stop band, or none; the attenuation there and the largest group delay of
// that order's design, or of the order that comes nearest.
struct FamilyRow {
    Family family;
    int order = 0;  // 0 for none
    double attenuation_db = 0;
    double peak_delay_s = 0;
};

struct Result {
    Requirements asked;  // with its order and table cutoff as designed
    Choice choice;
    Limits limits;
    Trials trials;
    int points_per_decade = default_points_per_decade;
    Design exact;
    Design built;  // the exact design itself when the choice is exact
    Analysis analysis;
    double stopband_reached_db = 0;  // by the built design, when a stop band is given
    MonteCarlo monte_carlo;          // of the random builds asked for; none (0 trials) without
    Curves curves;                   // the response over the sweep, when asked
    Band band;                       // the builds' spread at the curves' points, with builds
    std::vector<FamilyRow> families;
    Refused refused;

    bool stopband_met() const { return stopband_reached_db >= limits.stopband.db; }

    // The exact design beside the built one, or null when they are one.
    const Design* compared() const { return analysis.compared ? &exact : nullptr; }
};

Result result_of(const Study& study);

}  // namespace quelvane
