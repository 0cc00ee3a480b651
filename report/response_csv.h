#pragma once

#include <string>

#include "design/design.h"

namespace quelvane {

// The cascade's magnitude, phase and group delay over the sweep, as CSV;
// with the ideal design beside one built from a series, its response in
// three more columns.
std::string response_csv(const Design& built, const Design* ideal = nullptr);

}  // namespace quelvane
