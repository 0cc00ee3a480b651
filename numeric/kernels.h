// The cores the elementary functions share, for numeric/ alone: the
// exponential and the logarithm carried beyond a double, so that pow, log10,
// sinh, cosh and asinh round once, at the end.
#pragma once

#include "numeric/double_double.h"

namespace quelvane::math {

// (unit.hi + unit.lo) 2^exponent, with unit in about [1, 2]: a result whose
// scaling by its power of two may still overflow or underflow.
struct Scaled {
    DoubleDouble unit;
    int exponent = 0;
};

// e^t for |t.hi| <= 746, |t.lo| <= an ulp of t.hi, to within about 2^-69
// of the value.
Scaled exp_kernel(DoubleDouble t);

// The double nearest to a Scaled value (once rounded where it is subnormal),
// or infinity where it overflows.
double rounded(Scaled value);

// ln x for finite x > 0 (subnormals too), to within about 2^-69 of the value
// (nearer for x far from 1).
DoubleDouble log_kernel(double x);

}  // namespace quelvane::math
