#include "design/sensitivity.h"

#include <cmath>

namespace quelvane {

namespace {

// To a millionth: the difference's own error lies far below, and the digits
// past it would be noise in every report.
double to_a_millionth(double value) { return std::round(value * 1e6) / 1e6 + 0.0; }

// A part's value times factor.
Section with_part_scaled(const Section& section, int index, double factor) {
    Section s = section;
    Part& part = index < s.order ? s.series[index] : s.element[index - s.order];
    part.value *= factor;
    return s;
}

}  // namespace

void sensitivities_of(const Section& section, Sensitivity out[6], const Figures* reference) {
    // A central difference on the logarithm: its error falls as the square
    // of the step, while the poles' own rounding stays far below the step.
    constexpr double step = 1e-4;
    const double up = 1 + step, down = 1 / up;
    const double span = std::log(up) - std::log(down);
    for (int i = 0; i < 2 * section.order; ++i) {
        const Figures high = figures_of(with_part_scaled(section, i, up), 0, reference);
        const Figures low = figures_of(with_part_scaled(section, i, down), 0, reference);
        out[i].f0 = to_a_millionth((std::log(high.f0_hz) - std::log(low.f0_hz)) / span);
        out[i].q = to_a_millionth((std::log(high.q) - std::log(low.q)) / span);
    }
}

}  // namespace quelvane
