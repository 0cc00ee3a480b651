// Both series: each section's kept candidates chosen together for the
// whole filter, as the op-amp asks.
#pragma once

#include <vector>

#include "parts/choose_candidates.h"

namespace quelvane::choosing {

// With a real op-amp the sections load each other: from each section's own
// best, chosen with what the whole circuit adds beyond the junctions there,
// then again with what it adds to that choice, until the choice stays. hz
// are the points as place_points placed them.
void choose_with_loading(const Design& around, const std::vector<Target>& targets, const std::vector<Kept>& kept,
                         const double hz[points], int chosen[most_sections]);

// The most the pass band may depart from the exact design's for parts that
// need less of an op-amp: the goals the chooser's parts are held to (1 dB
// with E6 capacitors, 0.5 dB with E24 or E48 resistors, else 0.1 dB).
double goal_db(Series capacitors, Series resistors);

// With an ideal op-amp: of the choices within 0.01 dB of the best, the one
// whose pass band needs the least GBW; where that is more than twice what
// the exact parts need, the allowance doubles, as far as the goal, until it
// is not. The slopes tell which choice to try, and the GBW it needs where
// they tell it apart from the best's by a quarter; else the GBW each needs
// (gbw_for_passband) decides between them.
void choose_for_less_gbw(const Design& around, const std::vector<Target>& targets, const std::vector<Kept>& kept,
                         double goal, int chosen[most_sections]);

}  // namespace quelvane::choosing
