#pragma once

#include <string>

#include "design/design.h"
#include "design/response.h"
#include "design/series.h"

namespace quelvane {

// A Bode plot of the design as SVG: the magnitude over the sweep of
// per_decade points a decade on a logarithmic frequency axis, the cutoff
// marked, the group delay in a panel below, and a legend naming the design.
// Given the ideal design beside one built from a series, both curves.
std::string plot_svg(const Design& built, const Design* ideal = nullptr, Series series = Series::none,
                     int per_decade = default_points_per_decade);

}  // namespace quelvane
