#pragma once

#include <string>

#include "result/result.h"

namespace quelvane {

// The cascade's magnitude, phase and group delay at the sweep's points, as
// CSV; when the parts are not the exact ones, the exact design's response in
// three more columns, and with random builds their band.
std::string response_csv(const Result& result);

}  // namespace quelvane
