// What a design is asked to be: the dialogue's answers or the command
// line's options, in base units and single precision.
#pragma once

#include "design/family.h"

namespace quelvane {

enum class Kind { lowpass, highpass };

struct Specification {
    Family family = Family::butterworth;
    Kind kind = Kind::lowpass;
    int n = 2;          // order, 2..10
    float fc = 0;       // the table's cutoff, Hz
    float equal = 0;    // the equal element: ohms (low-pass) or farads (high-pass)
};

}  // namespace quelvane
