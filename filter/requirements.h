// What a design is asked to be: the dialogue's answers or the command
// line's options, in base units and single precision.
#pragma once

#include "filter/family.h"

namespace quelvane {

enum class Kind { lowpass, highpass };

// Where the cutoff given lies: at the table's own cutoff (the Bessel
// table's is the delay's, the Chebyshev table's the ripple edge), or at the
// design's -3 dB point.
enum class CutoffAt { table, minus_3db };

// Where the element values come from: the four-figure table, in single
// precision as the report has always computed them, or the family's poles,
// in double precision.
enum class Synthesis { table, poles };

struct Requirements {
    Family family = Family::butterworth;
    Kind kind = Kind::lowpass;
    int n = 2;          // order, 2..10
    float fc = 0;       // the table's cutoff, Hz
    float equal = 0;    // the equal element: ohms (low-pass) or farads (high-pass)
    // The cutoff as given, from which every response is told and swept: fc,
    // unless the table is scaled so that the -3 dB point falls on it.
    float given_hz = 0;
    CutoffAt cutoff_at = CutoffAt::table;
    Synthesis synthesis = Synthesis::table;

    double cutoff_hz() const { return given_hz > 0 ? given_hz : fc; }
};

}  // namespace quelvane
