#pragma once

#include "design/design.h"
#include "design/series.h"

namespace quelvane {

// The table of every section: its elements by role with their values, what
// it realizes (its real pole, f0 and Q) and the op-amp gain-bandwidth
// product it needs. Given the ideal design beside one built from a series,
// each figure as it is ideally, as built, and the change; then what the
// series does to the whole filter.
void write_sections(const Design& built, const Design* ideal = nullptr, Series series = Series::none);

}  // namespace quelvane
