#include "tolerances/percentile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace quelvane {

namespace {

// A strict weak order in which equal values are the same bits (but for
// NaN's payload): numbers ascending, -0 before +0, NaN last.
bool before(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    if (a != b) return a < b;
    return std::signbit(a) && !std::signbit(b);
}

// The nearest rank, from 1 to count. For a whole p and any sample a
// computer holds, p count is exact, and the quotient is either exact or
// further than its rounding from a whole number, so the ceiling is right.
std::size_t rank_of(std::size_t count, double p) {
    const double rank = std::ceil(p * static_cast<double>(count) / 100);
    if (!(rank >= 1)) return 1;
    return rank >= static_cast<double>(count) ? count : static_cast<std::size_t>(rank);
}

// The rank-th smallest, given that the values before first are already the
// smallest ones, in order up to first.
double select(std::span<double> values, std::size_t first, std::size_t rank) {
    const auto nth = values.begin() + static_cast<std::ptrdiff_t>(rank - 1);
    std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(first), nth, values.end(), before);
    return *nth;
}

}  // namespace

double percentile(std::span<double> values, double p) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    return select(values, 0, rank_of(values.size(), p));
}

Percentiles percentiles_of(std::span<double> values) {
    if (values.empty()) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        return {none, none, none};
    }
    // Each selection leaves the values above its rank behind it, so the
    // next, higher rank is selected among those alone.
    const std::size_t n = values.size();
    const std::size_t r5 = rank_of(n, 5), r50 = rank_of(n, 50), r95 = rank_of(n, 95);
    Percentiles p;
    p.p5 = select(values, 0, r5);
    p.p50 = select(values, r5 - 1, r50);
    p.p95 = select(values, r50 - 1, r95);
    return p;
}

}  // namespace quelvane
