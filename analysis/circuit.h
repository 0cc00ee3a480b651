// The whole filter as one circuit: every section's parts and its op-amp,
// each section loading the one before it, solved by nodal analysis. With an
// ideal op-amp it responds as the cascade of the sections' own transfer
// functions; with a real one (finite gain and bandwidth, output resistance,
// input capacitance) it is what a simulator of the built circuit gives.
#pragma once

#include <span>

#include "analysis/response.h"
#include "filter/design.h"

namespace quelvane {

// A three-pole section has four nodes (a, b, p, o), a two-pole one three.
constexpr int most_nodes = 4 + 3 * (most_sections - 1);
constexpr int most_resistors = 2 * most_sections;  // one a pole

// A resistor between two nodes, for its noise: -1 is ground or the input,
// which an ideal source holds still.
struct Resistor {
    Part part;
    int section = 0;
    int from = -1, to = -1;
};

// The nodal equations' fixed parts, worked out once: the conductances and
// capacitances of each row, in a band of two either side of the diagonal
// (nodes are numbered along the chain), and the op-amp's figures. The
// unknowns are not the node voltages but differences along each section's
// series path (see nodal.h): a node's voltage is the sum of `terms`.
struct Circuit {
    static constexpr int band = 2;
    int nodes = 0;
    int count = 0;  // sections
    bool lowpass = true;
    double scale_hz = 1;  // the design's table cutoff
    int orders[most_sections] = {};
    int plus[most_sections] = {};    // each section's amplifier input node p
    int output[most_sections] = {};  // each section's output node o
    // Row i, unknown i + k - band. An output node's row holds its currents,
    // which the op-amp's own equation weighs.
    double conductance[most_nodes][2 * band + 1] = {};
    double capacitance[most_nodes][2 * band + 1] = {};
    int section_of_output[most_nodes] = {};  // -1 for a node that is no output
    // Where the band's L and U have entries at all (the rows past the last
    // node have none), for an elimination that skips the others.
    bool pattern[most_nodes + band][2 * band + 1] = {};
    int terms[most_nodes][3] = {};
    int term_count[most_nodes] = {};
    // The first series part, from the input to the first node.
    double input_conductance = 0, input_capacitance = 0;
    // The op-amp: 1 / A0, 1 / (2 pi GBW) in seconds, Rout, Cin; all 0 for
    // an ideal one.
    bool ideal = true;
    double inverse_gain = 0, inverse_gbw_s = 0, output_ohm = 0, input_f = 0;
    Resistor resistors[most_resistors];
    int resistor_count = 0;
};

Circuit circuit_of(const Design& design);

// The gain from the input to the output, and to each section's output.
Complex gain_at(const Circuit& circuit, Complex s);
void section_gains_at(const Circuit& circuit, double hz, Complex gains[most_sections]);

// The power gain, |H| squared, and the group delay, at hz.
double power_at(const Circuit& circuit, double hz);

// Magnitude, phase and group delay as response_at has them for the
// cascade. The phase is unwrapped: followed from far below the pass band
// (where it is 0, or 90 degrees an order for a high-pass design) in steps
// that the group delay bounds, so one point costs about as much as a
// sweep; without with_phase it is left at 0, and the point is cheap.
Response response_at(const Circuit& circuit, double hz, bool with_phase = true);

// A sweep in ascending order, the phase followed from one point to the next.
void responses_at(const Circuit& circuit, std::span<const double> hz, std::span<Response> out);
std::vector<Response> responses_at(const Circuit& circuit, const std::vector<double>& hz);

}  // namespace quelvane
