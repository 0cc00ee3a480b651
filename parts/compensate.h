// Parts compensated for a real op-amp: the capacitors of each low-pass
// section, the resistors of each high-pass one, solved so that with the
// op-amp (its gain, bandwidth, output resistance and input capacitance) and
// each section loading the one before it, every section's pair and the
// three-pole section's real pole are the exact design's.
//
// A high-pass section keeps a loss that no placement of its poles removes:
// its gain far above its f0 falls by about 2 Q f0 / GBW. Its poles are
// placed; the figures of the design show what remains.
#pragma once

#include <optional>

#include "filter/design.h"

namespace quelvane {

struct Compensated {
    Design design;  // with the op-amp; the exact parts on failure
    // 1-based: a section that cannot be compensated (the GBW too low for
    // its Q, a capacitor that would have to be smaller than the input
    // capacitance beside it, resistors that cannot reach its Q across the
    // input capacitance); 0 when every section is.
    int failed_section = 0;
    // On failure, the lowest GBW (to 1 %) at which the design would be
    // compensated with the op-amp's other figures; none where no GBW would.
    std::optional<double> lowest_gbw_hz;

    bool compensated() const { return failed_section == 0; }
};

// With an ideal op-amp, the exact design as it is.
Compensated compensated(const Design& exact, const OpAmp& opamp);

// A GBW far enough above any filter's frequencies to stand for an infinite
// one: the op-amp's gain is then A0 at every frequency that matters.
constexpr double unlimited_gbw_hz = 1e300;

}  // namespace quelvane
