#pragma once

#include <string>

#include "result/result.h"

namespace quelvane {

// A netlist that ngspice runs as it stands: the design's elements with the
// values the program computed, each amplifier one single-pole op-amp of a
// gain-bandwidth product set once, and an AC sweep from two decades below
// the cutoff to two above. ASCII.
std::string netlist(const Result& result);

// A value as SPICE reads it: its shortest digits exactly (a float's where it
// is one), at least least_digits of them, and SPICE's suffix (meg for mega,
// as its m is milli).
std::string spice_number(double value, std::size_t least_digits = 6);

// A value of the program's own (a bound, a GBW) to so many significant digits.
std::string spice_rounded(double value, int significant);

}  // namespace quelvane
