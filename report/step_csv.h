// The step response as CSV: the output for a unit step at the input, from
// the step until it has settled within 0.1 % of it for good.
#pragma once

#include <string>

#include "result/result.h"

namespace quelvane {

std::string step_csv(const Result& r);

}  // namespace quelvane
