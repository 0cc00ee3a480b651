// The designs the op-amp's tests go over, and what they are measured with
// here rather than by the program: the whole circuit's natural frequencies
// (tests/filter_circuit.h), its response in ngspice, and its gain by the
// tests' own dense solve.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "filter/design.h"

namespace test {

// Every family, orders 2 to 10, cutoffs 470 Hz, 1 kHz and 2.2 kHz with
// resistors 4.7k, 10k and 33k (low-pass) or capacitors 330 pF, 1 nF and
// 10 nF (high-pass): every pair, or only the diagonal (470 Hz with 4.7k,
// ...).
struct SetDesign {
    quelvane::Family family;
    quelvane::Kind kind;
    int order;
    float cutoff_hz;
    float equal;

    quelvane::Design exact() const;
    std::string name() const;
};
std::vector<SetDesign> acceptance_set(quelvane::Kind kind, bool diagonal);

// The design's largest per-section GBW (analysed's).
double largest_gbw_hz(const quelvane::Design& design);

// The design with the op-amp.
quelvane::Design with(quelvane::Design design, const quelvane::OpAmp& opamp);

// vdb(out) in ngspice, its op-amp included, over an AC sweep of per_decade
// points a decade from from_hz to to_hz; and each section's output beside
// it (row k: the frequency, then vdb of each section's output, the last
// one's the filter's).
std::vector<std::vector<double>> ngspice_sections_db(const quelvane::Design& design, double from_hz, double to_hz,
                                                     int per_decade);

// The largest difference in dB between two designs' outputs in ngspice
// over the sweep.
double ngspice_apart_db(const quelvane::Design& a, const quelvane::Design& b, double from_hz, double to_hz,
                        int per_decade);

// |H|^2 at hz by the tests' own dense solve in long double; an ideal
// op-amp as one of 10^30 gain and bandwidth.
double dense_power(const quelvane::Design& design, double hz);

// The poles of the exact design's sections with an ideal op-amp, each
// section's circuit on its own (tests/circuit.h), in rad/s.
std::vector<std::complex<double>> exact_poles(const quelvane::Design& exact);

// How far the poles of the design's whole circuit, with its op-amp, are
// from wanted: for each, the distance to the nearest natural frequency
// relative to its size, each natural frequency taken once at most; the
// largest.
double farthest_pole(const quelvane::Design& design, const std::vector<std::complex<double>>& wanted);

}  // namespace test
