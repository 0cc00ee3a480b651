// The peak of a function that has one between two frequencies.
#pragma once

#include <cmath>

#include "numeric/elementary.h"

namespace quelvane::math {

// Where value_at(hz) is greatest between low_hz and high_hz, it having one
// peak there: a golden-section search on a logarithmic scale, of at most
// `steps` steps, fewer once the bracket is within `tolerance` of its ends.
template <class ValueAt>
double peak_hz(const ValueAt& value_at, double low_hz, double high_hz, int steps, double tolerance = 0) {
    const auto value = [&](double log_hz) { return value_at(exp(log_hz)); };
    const double shrink = (std::sqrt(5.0) - 1) / 2;
    double a = log(low_hz), b = log(high_hz);
    double x = b - shrink * (b - a), y = a + shrink * (b - a);
    double at_x = value(x), at_y = value(y);
    for (int i = 0; i < steps && b - a > tolerance * std::abs(b); ++i) {
        if (at_x > at_y) {
            b = y, y = x, at_y = at_x;
            x = b - shrink * (b - a), at_x = value(x);
        } else {
            a = x, x = y, at_x = at_y;
            y = a + shrink * (b - a), at_y = value(y);
        }
    }
    return exp((a + b) / 2);
}

}  // namespace quelvane::math
