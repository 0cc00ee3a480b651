// The gain-bandwidth product to ask of an op-amp: the lowest at which the
// pass band stays within 0.1 dB, with the op-amp's other figures (its gain,
// output resistance and input capacitance) as they are.
//
// The pass band here is a low-pass design's three decades up to its cutoff
// (pass_band_hz), but a high-pass design's one decade up from its cutoff: a
// follower is 0.1 dB down at 0.15 times its GBW, so over three decades the
// figure would be the band's edge, not the filter's.
//
// The GBW found is the lowest to 3 %: within 0.1 dB at it, beyond at 0.97
// of it. Where the deviation is not monotonic in the GBW, it is the lowest
// of the GBWs from which every higher one is within (as far as halving
// tells); none where even an unlimited GBW is not (a 100 dB gain, or the
// input capacitance alone, can take more than 0.1 dB).
#pragma once

#include <optional>

#include "filter/design.h"

namespace quelvane {

// 0.1 dB as a power ratio, 10^(1/100).
constexpr double within_passband = 1.0232929922807541;

// The built parts with the op-amp beside the same parts with an ideal one.
// The op-amp's gbw_hz is not read. guess_hz, where given, is a close guess
// (to some per cent) to start from, which saves some of the steps.
std::optional<double> gbw_for_passband(const Design& built, const OpAmp& opamp = {}, double guess_hz = 0);

// The parts compensated for each GBW tried (compensated()) beside the exact
// design with an ideal op-amp; a GBW for which compensation fails is not
// within.
std::optional<double> gbw_for_passband_compensated(const Design& exact, const OpAmp& opamp = {});

// The frequencies the GBW is judged over: the most sensitive first (from the
// cutoff into the pass band). Returns their number.
constexpr int most_gbw_points = 601;
int gbw_band_hz(const Design& design, double hz[most_gbw_points]);

// The largest power ratio either way between the design (with its op-amp)
// and the reference powers at hz, measured only as far as it stays within
// limit; a number above limit once it is not.
double largest_ratio(const Design& design, const double* hz, const double* reference, int count,
                     double limit = within_passband);

}  // namespace quelvane
