#pragma once

#include <string>

#include "result/result.h"

namespace quelvane {

// A Bode plot of the design as SVG: the magnitude over the result's curves
// on a logarithmic frequency axis, the cutoff marked, the group delay in a
// panel below, and a legend naming the design; when the parts are not the
// exact ones, the exact design's curves too, and with random builds their
// band.
std::string plot_svg(const Result& result);

}  // namespace quelvane
