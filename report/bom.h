#pragma once

#include <string>

#include "result/result.h"

namespace quelvane {

// The bill of materials as CSV: one line for every distinct value (the
// capacitors, then the resistors, each by value) with the references that
// take it, then the op-amps with the gain-bandwidth product the most
// demanding section needs. ASCII.
std::string bill_of_materials(const Result& result);

}  // namespace quelvane
