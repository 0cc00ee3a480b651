// Percentiles of a sample by nearest rank: the value of the sample itself
// at the rank, not an interpolation, so that the figure is one of the
// builds' and the same on every machine.
#pragma once

#include <span>

namespace quelvane {

// The ceil(p N / 100)-th smallest of the N values, for p in (0, 100]
// (a smaller p gives the smallest, a larger one the largest). It reorders
// values. NaN ranks above every number and -0 below +0, so that the
// result does not depend on the library's selection algorithm. NaN for an
// empty sample.
double percentile(std::span<double> values, double p);

struct Percentiles {
    double p5 = 0, p50 = 0, p95 = 0;
};

// The 5th, 50th and 95th percentiles, as percentile gives them.
Percentiles percentiles_of(std::span<double> values);

// percentiles_of the powers' decibels (10 log10 of each), to the bit,
// with three logarithms instead of one a value: the powers' own
// percentiles in decibels. The powers are power ratios, not negative; it
// reorders them.
Percentiles decibel_percentiles_of(std::span<double> powers);

}  // namespace quelvane
