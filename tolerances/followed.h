// Each build's section figures with its op-amp: its poles followed by
// Newton's method on the build's own polynomials from where they are in the
// built design with the op-amp, from which its parts move them a little.
// All in x, the frequency over the design's scale_hz.
#pragma once

#include <optional>

#include "analysis/circuit_poles.h"
#include "tolerances/chain.h"

namespace quelvane {

// A section's pair as the sum and product of its poles, and a three-pole
// section's real pole.
struct NearPoles {
    double sum = 0, product = 0, real = 0;
};

// Where a section's poles are in the built design with its op-amp: in the
// whole circuit (circuit_poles), and in the section's own transfer
// function, the same unless the sections load each other; with the poles
// the op-amp adds to the latter (its own; with an output resistance and
// an input capacitance the output pin's too), two real ones or a pair.
struct Start {
    NearPoles circuit, own;
    Complex far[2];
    int fars = 0;
};

Start start_of(const Section& section, const OpAmp& opamp, const SectionPoles& circuit);

// A section's figures and where its poles are.
struct Followed {
    Figures figures;
    NearPoles poles;
};

// From the section's own transfer function with the op-amp (its
// denominator), the poles the op-amp adds divided out; none where they
// cannot be followed there. reference as for figures_of.
std::optional<Followed> own_followed(const Start& start, const Polynomial& denominator, int order, double scale_hz,
                                     const Figures& reference);

// Then where the sections load each other: the whole circuit's poles,
// from the circuit's start moved as the section's own poles moved, by
// Newton's method on the chain's determinant.
std::optional<Followed> loaded_followed(const Start& start, const NearPoles& own, const Chain& chain, int order,
                                        double scale_hz);

// A three-pole section's figures from its cubic: its real pole by Newton's
// method from start, then the pair of the quadratic that is left, from the
// cubic's coefficients (the poles' product and sum). When the pair is two
// real poles, the real pole is the one of three nearest to the
// reference's.
std::optional<Followed> three_pole_followed(const Polynomial& cubic, double scale_hz, double start,
                                            const Figures& reference);

}  // namespace quelvane
