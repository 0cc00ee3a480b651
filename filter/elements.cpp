#include "filter/elements.h"

#include <cmath>

#include "filter/table.h"

namespace quelvane {

namespace {

constexpr double two_pi = 6.283185307179586;

// Element i of a design, as element_values stores it.
float element_value(int family, Kind kind, int order, int i, float cutoff_hz, float equal) {
    // Formed left to right in double; only the stored result is single.
    const double denominator = static_cast<double>(cutoff_hz) * two_pi * equal;
    const double entry = fd[family][order][i];
    const double normalized = kind == Kind::lowpass ? entry : 1.0 / entry;
    return static_cast<float>(normalized / denominator);
}

}  // namespace

Elements element_values(const Requirements& asked) {
    Elements e;
    for (int i = 1; i <= asked.n; ++i) e.c[i] = element_value(row_of(asked.family), asked.kind, asked.n, i, asked.fc, asked.equal);
    return e;
}

bool within_single_precision(const Requirements& asked, const Elements& elements) {
    for (int i = 1; i <= asked.n; ++i)
        if (!std::isnormal(elements.c[i])) return false;
    return true;
}

}  // namespace quelvane
