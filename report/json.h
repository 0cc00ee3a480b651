#pragma once

#include <string>

#include "design/design.h"

namespace quelvane {

// The design and every section as numbers in base units, UTF-8.
std::string json_text(const Design& design);

}  // namespace quelvane
