// What the sections table, the netlist and the JSON call things, alike.
#pragma once

#include <string>

#include "result/result.h"

namespace quelvane {

// "R1", "C12".
std::string reference_of(const Part& part);

const char* role_name(Role role);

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

// The two parts in a line, the choice after them: "..., resistor 10.00 kΩ,
// E24 values".
std::u32string design_title(const Requirements& asked, Choice choice);

}  // namespace quelvane
