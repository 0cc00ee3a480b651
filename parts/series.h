// The IEC 60063 series of preferred values, and the nearest of them to any value.
#pragma once

#include <span>

#include "filter/design.h"

namespace quelvane {

enum class Series { none, e6, e12, e24, e48, e96, e192 };

// Where the parts come from: every computed element rounded to one series
// (series), or the capacitors from one series and the resistors from
// another, the rest solved so that the response holds; or the exact design.
struct Choice {
    Series series = Series::none;
    Series capacitors = Series::none;
    Series resistors = Series::none;

    bool exact() const { return series == Series::none && !chosen(); }
    bool chosen() const { return capacitors != Series::none || resistors != Series::none; }
};

// One decade of the series as the standard lists it, in hundredths: 100 for
// 1.0 (or 1.00), 470 for 4.7.
std::span<const short> series_values(Series series);

// The value of the series nearest to value on a logarithmic scale, in any
// decade; value itself when the series is none or value is not positive and
// finite.
float nearest_in_series(float value, Series series);

// The series as one ladder through the decades: step k is value k mod n of a
// series of n values a decade, in the decade k / n (rounded down) above the
// one from 1 to 10, stored as nearest_in_series stores it. 0 for none.
float series_step(Series series, int step);

// The step of the greatest value of the series that is at most value, which
// is positive and finite; 0 for none.
int step_at_or_below(double value, Series series);

// The design with every computed element rounded to the series; the equal
// element stays as it is.
Design rounded_to(const Design& design, Series series);

}  // namespace quelvane
