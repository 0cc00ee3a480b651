#include "design/elements.h"

#include <cmath>

#include "design/state.h"
#include "design/table.h"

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

void element_values() {
    const Kind kind = k == 1 ? Kind::lowpass : Kind::highpass;
    const float equal = k == 1 ? r : cp;
    for (int i = 1; i <= n; ++i) c[i] = element_value(p, kind, n, i, fc, equal);
}

bool element_values_normal(int family, Kind kind, int order, float cutoff_hz, float equal) {
    for (int i = 1; i <= order; ++i)
        if (!std::isnormal(element_value(family, kind, order, i, cutoff_hz, equal))) return false;
    return true;
}

}  // namespace quelvane
