#include "design/elements.h"

#include <cmath>

#include "design/table.h"

namespace quelvane {

namespace {
constexpr double two_pi = 6.283185307179586;
}

Elements element_values(const Specification& spec) {
    const bool low = spec.kind == Kind::lowpass;
    const int p = row_of(spec.family);
    // Formed left to right in double; only the stored result is single.
    const double denominator = static_cast<double>(spec.fc) * two_pi * spec.equal;
    Elements e;
    for (int i = 1; i <= spec.n; ++i) {
        const double entry = fd[p][spec.n][i];
        const double normalized = low ? entry : 1.0 / entry;
        e.c[i] = static_cast<float>(normalized / denominator);
    }
    return e;
}

bool within_single_precision(const Specification& spec, const Elements& elements) {
    for (int i = 1; i <= spec.n; ++i)
        if (!std::isnormal(elements.c[i])) return false;
    return true;
}

}  // namespace quelvane
