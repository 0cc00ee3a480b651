// A drawn build as the Monte Carlo's fast paths take it: its sections'
// polynomials with the op-amp it is built with.
#pragma once

#include <array>
#include <optional>

#include "analysis/response.h"

namespace quelvane {

// Each section's own transfer function with the design's op-amp; their
// product is the filter's unless the sections load each other, through an
// op-amp's output resistance. Then each section's chain matrix too, whose
// product is. The design itself, for the rare build whose poles the fast
// paths cannot follow.
struct Build {
    Design design;
    Cascade cascade;
    bool loaded = false;
    std::optional<std::array<ChainMatrix, most_sections>> chains;  // where loaded
};

// With an ideal op-amp the cascade is cascade_of(design), to the bit.
Build build_of(const Design& design);

// Whether the sections of a design built with this op-amp load each other.
inline bool loads(const OpAmp& opamp) { return !opamp.ideal() && opamp.output_resistance_ohm != 0; }

}  // namespace quelvane
