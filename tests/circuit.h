// A Sallen-Key section as a circuit of its own, worked out by nodal analysis
// here rather than taken from the program: its natural frequencies with a
// single-pole op-amp, and the figures they give.
#pragma once

#include <string>
#include <vector>

#include "poles.h"

namespace test {

struct SectionCircuit {
    bool lowpass = true;
    int order = 2;
    double series[3] = {};    // along the signal path: ohms (low-pass) or farads (high-pass)
    double elements[3] = {};  // in the design's order
};

// The poles in rad/s with an op-amp of A(s) = 2 pi gbw / s, or an ideal one
// for a gbw of 0: eigenvalues of the state equations C dv/dt = -G v, the
// input grounded.
Poles circuit_poles(const SectionCircuit& section, double gbw_hz);

struct Figures {
    double pole_hz = 0, f0_hz = 0, q = 0;
};

// The section's poles without the op-amp's own (the farthest one). When a
// three-pole section's poles are all real, its real pole is the one nearest
// to reference_pole_hz.
Figures figures_from(const Poles& poles, int order, double reference_pole_hz = 0);

// The op-amp every section of a filter is built with: A(s) = A0 / (1 + s A0
// / (2 pi gbw)) on v(+) - v(-), its output through rout, cin from each input
// to ground; ideal for a gbw of 0.
struct OpAmpModel {
    double gbw_hz = 0, a0 = 1e5, rout = 0, cin = 0;
};

// The whole filter: its sections one after the other, each the load of the
// one before. names[6 k + i] is section k's series part i, names[6 k + 3 + i]
// its element i.
struct FilterCircuit {
    std::vector<SectionCircuit> sections;
    OpAmpModel opamp;
    std::vector<std::string> names;
};

// Every natural frequency of the whole filter in rad/s, the op-amps' own
// among them: the eigenvalues of its state equations C dv/dt = -G v, with
// each op-amp's internal node (v = A(s) (v+ - v-) behind Rout) a node of
// its own. A real op-amp only; with an output resistance, an input
// capacitance too.
std::vector<std::complex<long double>> filter_poles(const FilterCircuit& filter);

// The gain from the input to each section's output at s (rad/s), by the
// same nodes solved densely.
std::vector<std::complex<long double>> filter_gains(const FilterCircuit& filter, std::complex<long double> s);

}  // namespace test
