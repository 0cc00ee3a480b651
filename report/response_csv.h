#pragma once

#include <string>

#include "analysis/response.h"
#include "result/result.h"

namespace quelvane {

// The cascade's magnitude, phase and group delay over the sweep of
// per_decade points a decade, as CSV; when the parts are not the exact
// ones, the exact design's response in three more columns.
std::string response_csv(const Result& result, int per_decade = default_points_per_decade);

}  // namespace quelvane
