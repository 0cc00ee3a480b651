// What the sections table, the netlist and the JSON call things, alike.
#pragma once

#include <optional>

#include <string>

#include "result/result.h"

namespace quelvane {

// "R1", "C12".
std::string reference_of(const Part& part);

const char* role_name(Role role);

// A noise source: "R7", "U4 voltage", "U4 current".
std::string noise_source_name(const NoiseShare& share);

// "E24"; empty for none.
const char* series_name(Series series);

// How the sections table, the netlist and the plot name a design, in two
// parts that a series' name may go between: "Chebyshev 0.5 dB low-pass,
// order 7" (", from the poles" where the element values come from them) and
// "cutoff 1.500 kHz, resistor 10.00 kΩ".
std::u32string design_name(const Requirements& asked);
std::u32string design_values(const Requirements& asked);

// Where the parts come from: "E24 values", "E12 capacitors, E96 resistors";
// empty for the exact parts.
std::string choice_name(Choice choice);

// The op-amp given: "op-amp GBW 10.00 MHz, gain 100 dB, output 100.0 Ω,
// input 5.000 pF" (the output resistance and input capacitance where they
// are not 0); empty for the ideal one.
std::u32string opamp_name(const OpAmp& opamp);

// What the parts and the op-amp are beside the exact design: "E12
// capacitors, E96 resistors and the op-amp", "the op-amp"; empty for the
// exact parts and an ideal op-amp.
std::string built_name(Choice choice, const OpAmp& opamp);

// The two parts in a line, the choice and the op-amp after them: "...,
// resistor 10.00 kΩ, E24 values, op-amp GBW 10.00 MHz, gain 100 dB".
std::u32string design_title(const Requirements& asked, Choice choice, const OpAmp& opamp);

// "GBW at least 5.200 MHz keeps the pass band within 0.1 dB; compensated,
// 1.100 MHz": the GBW the pass band needs, as built and with the parts
// compensated for the op-amp.
std::u32string gbw_needed(const std::optional<double>& built_hz, const std::optional<double>& compensated_hz);

}  // namespace quelvane
