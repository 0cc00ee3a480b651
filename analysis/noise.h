// The filter's output noise: each resistor's thermal noise and each
// op-amp's voltage and current noise, uncorrelated, carried to the output
// through the whole circuit. One transposed solve a frequency gives every
// source's transfer to the output at once (the adjoint network).
#pragma once

#include <span>

#include "analysis/circuit.h"

namespace quelvane {

constexpr double boltzmann = 1.380649e-23;  // J/K

// The op-amp's noise, white: e_n in series with its + input (between the
// pin, which its input capacitance loads, and the amplifier itself), i_n
// into each input pin (the - pin is the output, in a follower). Its gain
// and output resistance make none.
struct NoiseModel {
    double voltage = 0;  // e_n, V/sqrt(Hz)
    double current = 0;  // i_n, A/sqrt(Hz)
    double celsius = 27;
};

enum class NoiseKind { resistor, voltage, current_plus, current_minus };

struct NoiseSource {
    NoiseKind kind = NoiseKind::resistor;
    int section = 0;
    Part part;  // the resistor's
};

constexpr int most_noise_sources = most_resistors + 3 * most_sections;

// Section by section: its resistors as parts_of lists them, then its
// op-amp's e_n, i_n at + and i_n at -.
struct NoiseSources {
    NoiseSource at[most_noise_sources];
    int count = 0;
};

NoiseSources noise_sources_of(const Circuit& circuit);

struct NoiseDensity {
    double hz = 0;
    double density = 0;                     // V/sqrt(Hz) at the output
    double power[most_noise_sources] = {};  // V^2/Hz at the output, each source's
};

NoiseDensity noise_at(const Circuit& circuit, const NoiseModel& model, double hz);
void noise_at(const Circuit& circuit, const NoiseModel& model, std::span<const double> hz, std::span<NoiseDensity> out);

// The output noise over [low_hz, high_hz]: the power density integrated
// over per_decade log-spaced points a decade (the trapezoid rule in log f
// with Gregory's ends; 400 a decade hold a peak of Q 30 to a few parts in
// a billion).
struct NoiseTotal {
    double rms = 0;                         // V
    double power[most_noise_sources] = {};  // V^2, each source's share of rms^2
};

constexpr int noise_points_per_decade = 400;

NoiseTotal noise_between(const Circuit& circuit, const NoiseModel& model, double low_hz, double high_hz,
                         int per_decade = noise_points_per_decade);

}  // namespace quelvane
