// The whole filter as one circuit of its own, worked out here rather than
// taken from the program: every section and every op-amp's internal node,
// its natural frequencies as eigenvalues of its state equations and its
// gains by a dense solve.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "circuit.h"
#include "eigenvalues.h"

namespace test {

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

// The same nodes driven at the input: C v' + G v = -(g u + c u') over every
// node but the input, whose column of G and C is g and c; output is the
// last section's output among them.
struct FilterEquations {
    LongMatrix g, c;
    std::vector<long double> g_in, c_in;
    std::size_t output = 0;
};

FilterEquations filter_equations(const FilterCircuit& filter);

}  // namespace test
