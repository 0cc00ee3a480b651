// Element values that no one sells: kept as given, since they may be meant,
// but worth a word, as -C 4.7 is 4.7 F and -C 1M a megafarad.
#pragma once

#include <string>

#include "result/result.h"

namespace quelvane {

// One warning line for the equal element and one for the computed ones, as
// built, each that lies outside 10 Ω to 10 MΩ or 1 pF to 100 µF; empty when
// every element lies within. given_in_mega: the equal element was written
// with M, which for a capacitor is likely meant as u. UTF-8.
std::string implausible_elements(const Result& result, bool given_in_mega);

}  // namespace quelvane
