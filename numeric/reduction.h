// The argument of sin and cos reduced by multiples of pi/2, for numeric/
// alone.
#pragma once

#include "numeric/double_double.h"

namespace quelvane::math {

// x = quadrant pi/2 + r with |r| <= about pi/4; quadrant mod 4 tells the
// function and the sign.
struct Reduced {
    DoubleDouble r;
    int quadrant = 0;
};

// For every finite x, r to within 2^-70 of itself: digits of 2/pi go as far
// as the largest double needs, so no x is too large.
Reduced reduced(double x);

}  // namespace quelvane::math
