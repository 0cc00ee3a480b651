#pragma once

#include <string>

#include "design/result.h"

namespace quelvane {

// The cascade's magnitude, phase and group delay over the sweep, as CSV;
// when the parts are not the exact ones, the exact design's response in
// three more columns.
std::string response_csv(const Result& result);

}  // namespace quelvane
