#pragma once

#include <string>

#include "design/design.h"
#include "design/series.h"

namespace quelvane {

// The design and every section as numbers in base units, UTF-8; with the
// ideal design beside one built from a series, its values and figures too.
std::string json_text(const Design& built, const Design* ideal = nullptr, Series series = Series::none);

}  // namespace quelvane
