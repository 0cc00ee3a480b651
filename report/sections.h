#pragma once

#include "result/result.h"

namespace quelvane {

// The sections table: every section's parts, its f0 and Q and the op-amp
// gain-bandwidth product it needs. When the parts are not the exact ones,
// each figure as it is ideally, as built, and the change; then what the
// parts do to the whole filter.
void write_sections(const Result& result);

}  // namespace quelvane
