// Where a design's group delay peaks, and its largest value: the true
// peaks, however sharp, not the largest points of a sweep.
#pragma once

#include <vector>

#include "analysis/model.h"

namespace quelvane {

// The frequencies of the group delay's peaks among count steps of a
// logarithmic scan from low_hz, per_decade steps a decade: each local
// greatest value of the scan, refined between its neighbours.
std::vector<double> delay_peaks(const Model& model, double low_hz, int per_decade, int count);

// The largest group delay of the design, within far less than 1 %.
double peak_group_delay(const Design& design);

}  // namespace quelvane
