// One amplifier stage of the cascade, from its element values: its transfer
// function, the poles it realizes, and the op-amp it needs.
#pragma once

#include "filter/figures.h"
#include "filter/opamp.h"
#include "numeric/polynomial.h"
#include "filter/requirements.h"

namespace quelvane {

enum class Role { series, feedback, shunt };

// One resistor or capacitor of the filter, by its reference: R3 is
// {'R', 3}. The series parts are numbered along the signal path, the others
// in the table's order.
struct Part {
    char letter = 'R';  // 'R' or 'C'
    int number = 0;
    Role role = Role::series;
    double value = 0;  // ohms or farads

    bool resistor() const { return letter == 'R'; }
};

struct Section {
    Kind kind = Kind::lowpass;
    int order = 2;  // 2, or 3 for the three-pole section
    // Along the signal path: resistors (low-pass) or capacitors (high-pass).
    Part series[3];
    // In the table's order: feedback, shunt; or, three-pole, the shunt at
    // the first junction, feedback, the shunt at the amplifier input.
    // Capacitors (low-pass) or resistors (high-pass).
    Part computed[3];
    double scale_hz = 1;  // the design's table cutoff, to which frequencies are scaled
};

// The section's parts, the series ones first, then the others; returns
// their number (twice the order).
int parts_of(const Section& section, Part parts[6]);

// H(s) = numerator(x) / denominator(x) with x = s / (2 pi scale_hz).
struct TransferFunction {
    Polynomial numerator, denominator;
};

// With an ideal op-amp (gbw_hz 0), or a single-pole one, A(s) = 2 pi gbw / s,
// as the unity-gain follower.
TransferFunction transfer_function(const Section& section, double gbw_hz = 0);

// With the op-amp as opamp.h has it, its output pin driving nothing but the
// section's own feedback part and the - input: the section alone, or the
// last of a cascade. Without an output resistance that is also the
// section's part of a cascade, whose sections then do not load each other;
// its denominator has a degree more than the section's order (the
// op-amp's own pole), or with an output resistance and an input
// capacitance two more. An ideal op-amp gives transfer_function(section).
TransferFunction transfer_function(const Section& section, const OpAmp& opamp);

// The op-amp as the polynomials take it, for working out those of many
// sections: 1 / A0 from its gain in dB once.
struct OpAmpModel {
    double inverse_gain = 0, gbw_hz = 0, output_resistance_ohm = 0, input_capacitance_f = 0;
    bool ideal = true;
};
OpAmpModel model_of(const OpAmp& opamp);
TransferFunction transfer_function(const Section& section, const OpAmpModel& opamp);

// The section as a two-port, for a cascade whose sections load each other
// through the op-amp's output resistance: with x as above,
//     divisor (v_in, j_in) = ((a, b), (c, d)) (v_out, j_out),
// v the port's voltage and j the output resistance times the current into
// the input or out of the output, in volts alike for every section. The
// cascade's H(x) is the product of the divisors over the first entry of
// the matrices' product times (1, 0), the last output open. Every
// coefficient is a sum of positive terms: none cancels. Without an output
// resistance c and d are 0; with a real op-amp (divisor, a) is
// transfer_function's.
struct ChainMatrix {
    Polynomial a, b, c, d, divisor;
};
ChainMatrix chain_matrix(const Section& section, const OpAmp& opamp);
ChainMatrix chain_matrix(const Section& section, const OpAmpModel& opamp);

// With a single-pole op-amp the denominator has one more, far pole, which
// is left out. When a three-pole section has only real poles, its real
// pole is the one nearest to the reference's.
Figures figures_of(const Section& section, double gbw_hz = 0, const Figures* reference = nullptr);

// The least gain-bandwidth product at which every figure of the section
// stays within 1 % of its value with an ideal op-amp; the figures as
// figures_of tells them with reference.
double required_gbw(const Section& section, const Figures* reference = nullptr);

}  // namespace quelvane
