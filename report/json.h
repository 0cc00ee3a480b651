#pragma once

#include <string>

#include "result/result.h"

namespace quelvane {

// The design and every section as numbers in base units, UTF-8; when the
// parts are not the exact ones, the exact values and figures too.
std::string json_text(const Result& result);

}  // namespace quelvane
