// Step responses worked out here, in long double, to check the program's
// against: from a cascade's poles by their residues, or from state
// equations by their exact propagator, sampled finely with their slopes;
// and the figures a sampled response has, found on its own samples.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "eigenvalues.h"
#include "filter_circuit.h"

namespace test {

using Long = long double;
using LongComplex = std::complex<Long>;

// A response at the given times from t = 0 (just after the step), each
// sample with its slope, and the value it settles to.
struct Sampled {
    std::vector<Long> t, value, slope;
    Long final = 0;
};

// Times from 0 to end, at most dt apart, and a tenth of a radian of each
// pole apart for as long as that pole's mode lives (thirty of its time
// constants): an op-amp's fast poles are followed where they matter, and
// Hermite's cubic between samples is exact to parts in ten million.
std::vector<Long> sample_times(const std::vector<LongComplex>& poles, Long dt, Long end);

// The unity-gain low-pass or high-pass cascade of these poles (rad/s, each
// pair both ways): y = final + sum of r e^(p t) with r the residue of
// H(s)/s at p. Distinct poles only.
Sampled sampled_from_poles(const std::vector<LongComplex>& poles, bool lowpass, const std::vector<Long>& times);

// When sum |r| e^(Re p t) has fallen below band: the response is within
// it for good from then on.
Long envelope_below(const std::vector<LongComplex>& poles, bool lowpass, Long band);

// x' = A x + B u, y = C x + D u for a unit step, x jumping to `jump` at the
// step (a capacitor from the input), x(inf) = -A^-1 B.
struct States {
    LongMatrix a;
    std::vector<Long> b, c, jump;
    Long d = 0;
};

// Stepped by e^(A dt), a Taylor series scaled and squared.
Sampled sampled_from_states(const States& states, const std::vector<Long>& times);

// Its natural frequencies.
std::vector<LongComplex> poles_of(const States& states);

// The same cascade as sampled_from_poles has, as states: each real pole a
// first-order block, each pair (the one above the axis given) a second-
// order one. Coinciding poles are welcome.
States cascade_states(const std::vector<LongComplex>& poles, bool lowpass);

// The whole filter's nodes as states: C v' + G v = -(g u + c u').
States filter_states(const FilterCircuit& filter);

// The figures of a sampled response, between samples by Hermite's cubic:
// how far it swings past its final value (above for a low-pass response,
// below for a high-pass one) in percent, and the last times it is outside
// 1 % and 0.1 % of its final value, in the samples' unit.
struct StepFigures {
    double overshoot_percent = 0, settling = 0, settled = 0;
};

StepFigures figures_of(const Sampled& s, bool lowpass);

// The value at t, by Hermite's cubic between the samples.
Long value_at(const Sampled& s, Long t);

}  // namespace test
