// One amplifier stage of the cascade, from its element values: its transfer
// function, the poles it realizes, and the op-amp it needs.
#pragma once

#include "design/polynomial.h"

namespace quelvane {

enum class Kind { lowpass, highpass };

struct Section {
    Kind kind = Kind::lowpass;
    int order = 2;           // 2, or 3 for the three-pole section
    int first = 1;           // the number of its first element in the design
    double series = 0;       // the equal element: ohms (low-pass) or farads (high-pass)
    // In the design's order: feedback, shunt; or, three-pole, the shunt at
    // the first junction, feedback, the shunt at the amplifier input.
    double element[3] = {};  // farads (low-pass) or ohms (high-pass)
    double scale_hz = 1;     // the design's cutoff, to which frequencies are scaled
};

// H(s) = numerator(x) / denominator(x) with x = s / (2 pi scale_hz).
struct TransferFunction {
    Polynomial numerator, denominator;
};

// With an ideal op-amp (gbw_hz 0), or a single-pole one, A(s) = 2 pi gbw / s,
// as the unity-gain follower.
TransferFunction transfer_function(const Section& section, double gbw_hz = 0);

// What a section realizes: the three-pole section's real pole, and the
// natural frequency and Q of its pole pair (which may be two real poles).
struct Figures {
    double pole_hz = 0;  // three-pole sections only
    double f0_hz = 0;
    double q = 0;
};

// With a single-pole op-amp the denominator has one more, far pole, which
// is left out. When a three-pole section has only real poles, its real
// pole is the one nearest to the reference's.
Figures figures_of(const Section& section, double gbw_hz = 0, const Figures* reference = nullptr);

// The least gain-bandwidth product at which every figure of the section
// stays within 1 % of its value with an ideal op-amp; the figures as
// figures_of tells them with reference.
double required_gbw(const Section& section, const Figures* reference = nullptr);

}  // namespace quelvane
