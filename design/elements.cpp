#include "design/elements.h"

#include "design/state.h"
#include "design/table.h"

namespace quelvane {

namespace {
constexpr double two_pi = 6.283185307179586;
}

void element_values() {
    const float equal = k == 1 ? r : cp;
    // Formed left to right in double; only the stored result is single.
    const double denominator = static_cast<double>(fc) * two_pi * equal;
    for (int i = 1; i <= n; ++i) {
        const double entry = fd[p][n][i];
        const double normalized = k == 1 ? entry : 1.0 / entry;
        c[i] = static_cast<float>(normalized / denominator);
    }
}

}  // namespace quelvane
