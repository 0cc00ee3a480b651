// A Sallen-Key section as a circuit of its own, worked out by nodal analysis
// here rather than taken from the program: its natural frequencies with a
// single-pole op-amp, and the figures they give.
#pragma once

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

}  // namespace test
