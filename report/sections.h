#pragma once

#include "design/design.h"

namespace quelvane {

// The table of every section: its elements by role with their values, what
// it realizes (its real pole, f0 and Q) and the op-amp gain-bandwidth
// product it needs.
void write_sections(const Design& design);

}  // namespace quelvane
