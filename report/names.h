// What the sections table, the netlist and the JSON call things, alike.
#pragma once

#include <string>

#include "design/design.h"
#include "design/series.h"

namespace quelvane {

// R1, C1, ...: a low-pass design's series resistors and its capacitors carry
// the numbers of the elements they go with, and so do a high-pass design's
// series capacitors and its resistors.
std::string element_name(Kind kind, bool series, int number);

enum class Role { series, feedback, shunt };

// The role of the section's i-th element (0 first) in the design's order.
Role element_role(const Section& section, int i);

const char* role_name(Role role);

// "butterworth", "bessel", "chebyshev".
const char* family_key(int family);

// "E24"; empty for none.
const char* series_name(Series series);

// How the sections table, the netlist and the plot name a design, in two
// parts that a series' name may go between: "Chebyshev 0.5 dB low-pass,
// order 7" and "cutoff 1.500 kHz, resistor 10.00 kΩ".
std::u32string design_name(const Design& design);
std::u32string design_values(const Design& design);

// The two parts in a line, the series after them: "..., resistor 10.00 kΩ,
// E24 values".
std::u32string design_title(const Design& design, Series series);

}  // namespace quelvane
