// Values as engineers write them on a command line: a number with an SI
// prefix and the unit (1.5kHz, 10kΩ, 4.7nF, 2.2µ), or a resistor's or
// capacitor's marking in the RKM code (4k7, 2n2, 1M5, 4R7, 100R).
#pragma once

#include <string_view>

namespace quelvane {

enum class Unit { hertz, ohm, farad, volt, ampere };

struct Value {
    // beyond: a number, but too large or too small for single precision
    enum class Status { valid, not_a_value, zero, not_positive, beyond } status = Status::not_a_value;
    float base = 0;  // in hertz, ohms or farads, correctly rounded
    int prefix = 0;  // the power of ten of the prefix written, 0 for none
};

// text is UTF-8. The unit may be left out; given, it must be unit, and one
// space may stand before the prefix or the unit. m is milli and M mega; any
// other prefix letter may be written in either case. R stands for the point
// in ohms only.
Value read_value(std::string_view text, Unit unit);

}  // namespace quelvane
