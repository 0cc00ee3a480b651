#pragma once

#include <string>

#include "analysis/response.h"
#include "result/result.h"

namespace quelvane {

// A Bode plot of the design as SVG: the magnitude over the sweep of
// per_decade points a decade on a logarithmic frequency axis, the cutoff
// marked, the group delay in a panel below, and a legend naming the design;
// when the parts are not the exact ones, the exact design's curves too.
std::string plot_svg(const Result& result, int per_decade = default_points_per_decade);

}  // namespace quelvane
