// The sections' candidates chosen together, so that their errors cancel:
// the whole filter's ratio at a point is the product of the sections'
// (times, with a real op-amp, what their loading of each other adds).
#pragma once

#include <vector>

#include "parts/choose_candidates.h"

namespace quelvane::choosing {

// 0.01 dB as a power ratio, 10^(1/1000): choices this near the best are
// as good, and the one that needs the least GBW is taken.
constexpr double near_best = 1.0023052380778996;

// Each section in turn takes the candidate that, with the others held,
// makes the whole filter best, from the choice given, until a sweep changes
// nothing. With a real op-amp, each junction's loading (1 / |1 + Z_out
// Y_in|^2 of the candidates on either side) multiplies the whole filter's
// ratio; correction, when given, too (what the loading beyond that adds).
void choose_together(const std::vector<Target>& targets, const std::vector<Kept>& kept, const double* correction,
                     int chosen[most_sections]);

// The whole filter's deviation with the choice, as a power ratio.
double deviation_of(const std::vector<Kept>& kept, const int chosen[most_sections], const double* correction = nullptr);

// The whole filter's ratio at each point with the choice: the sections'
// ratios and the junctions' loading.
void whole_ratios(const std::vector<Kept>& kept, const int chosen[most_sections], double out[points]);

// With an ideal op-amp: from the choice given, each section in turn takes
// the candidate that, with the others held, keeps the whole filter's
// deviation within allowance and needs the least GBW as the summed slopes
// tell it (to first order in 1 / A0 and 1 / GBW), until a sweep changes
// nothing. Where no GBW will do, the one that departs least with an op-amp
// of the reference GBW (over scale_hz).
void prefer_less_gbw(const std::vector<Kept>& kept, double allowance, double reference, int chosen[most_sections]);

// The GBW over scale_hz that a choice needs as its summed slopes tell it;
// unbounded where 1 / A0 alone takes the 0.1 dB.
double gbw_proxy(const std::vector<Kept>& kept, const int chosen[most_sections]);

// The same of summed slopes, 2 points long.
double gbw_needed(const double* summed);

}  // namespace quelvane::choosing
