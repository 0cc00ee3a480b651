// Values as engineers write them on a command line: a number with an SI
// prefix and the unit (1.5kHz, 10kΩ, 4.7nF, 2.2µ), or a resistor's or
// capacitor's marking in the RKM code (4k7, 2n2, 1M5, 4R7).
#pragma once

#include <string_view>

namespace quelvane {

enum class Unit { hertz, ohm, farad };

struct Value {
    // beyond: a number, but too large or too small for single precision
    enum class Status { valid, not_a_value, not_positive, beyond } status = Status::not_a_value;
    float base = 0;  // in hertz, ohms or farads, correctly rounded
};

// text is UTF-8. The unit may be left out; given, it must be unit. m is
// milli and M mega; k and K are both kilo.
Value read_value(std::string_view text, Unit unit);

}  // namespace quelvane
