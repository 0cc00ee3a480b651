// With one series: the parts of its kind the nearest values (or the
// nearest neighbours that leave a solution), the other kind solved exactly.
#pragma once

#include "parts/choose_candidates.h"

namespace quelvane::choosing {

// Combinations of the given kind nearest first (the least product of each
// part's ratio to the target's, either way up), then the smaller parts; the
// first that leaves a solution within the bound, looked for near and, for a
// three-pole section with none, thoroughly. Around compensated parts the
// other kind is solved so that with the op-amp the section has the
// compensated one's shape.
bool solved_exactly(const Target& target, Series series, Group given, Values& out);

// Around compensated parts: the kind solved for each section alone solved
// again for the cascade as a whole, as compensation solves it, where that
// keeps every part within the bound of around's and brings the figures
// nearer the exact design's.
void solved_in_cascade(const Design& exact, const Design& around, bool given_capacitors, Design& built);

}  // namespace quelvane::choosing
