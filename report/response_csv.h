#pragma once

#include <string>

#include "design/design.h"
#include "design/response.h"

namespace quelvane {

// The cascade's magnitude, phase and group delay over the sweep of
// per_decade points a decade, as CSV; with the ideal design beside one built
// from a series, its response in three more columns.
std::string response_csv(const Design& built, const Design* ideal = nullptr,
                         int per_decade = default_points_per_decade);

}  // namespace quelvane
