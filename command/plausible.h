// Element values that no one sells: kept as given, since they may be meant,
// but worth a word, as -C 4.7 is 4.7 F and -C 1M a megafarad.
#pragma once

#include <string>

#include "filter/opamp.h"
#include "result/result.h"

namespace quelvane {

// One warning line for the equal element and one for the computed ones, as
// built, each that lies outside 10 Ω to 10 MΩ or 1 pF to 100 µF, and one for
// each section of a design from the poles whose computed parts differ by
// more than a factor of 1000;
// empty when every element lies within. given_in_mega: the equal element was written
// with M, which for a capacitor is likely meant as u. UTF-8.
std::string implausible_elements(const Result& result, bool given_in_mega);

// A warning line for each of the op-amp's figures that no op-amp has: a GBW
// below 10 kHz or above 10 GHz, an output resistance above 10 kΩ, an input
// capacitance above 1 nF; empty for an ideal one. UTF-8.
std::string implausible_opamp(const OpAmp& opamp);

}  // namespace quelvane
