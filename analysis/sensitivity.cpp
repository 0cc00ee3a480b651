#include "analysis/sensitivity.h"

#include <cmath>
#include <numbers>

#include "filter/denominator.h"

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

// f0 and Q of the section's pole pair; a two-pole section's from its
// denominator's coefficients alone, without finding its poles.
Figures pair_of(const Section& section, const Figures* reference) {
    if (section.order == 3) return figures_of(section, 0, reference);
    Shape shape;
    shape_of(denominator_of(section.kind, 2, values_of(section), 1), 2, 0, shape);
    Figures f;
    f.f0_hz = shape.f0 / (2 * std::numbers::pi);
    f.q = shape.q;
    return f;
}

}  // namespace

void sensitivities_of(const Section& section, Sensitivity out[6], const Figures* reference) {
    // Central differences on the logarithm at two steps, extrapolated
    // (Richardson): the error falls as the fourth power of the step, and the
    // step stays far above the poles' own rounding.
    constexpr double step = 1e-5;
    const auto difference = [&](int i, double h) {
        const double up = 1 + h, down = 1 / up, span = 2 * std::log(up);
        const Figures high = pair_of(with_part_scaled(section, i, up), reference);
        const Figures low = pair_of(with_part_scaled(section, i, down), reference);
        return Sensitivity{(std::log(high.f0_hz) - std::log(low.f0_hz)) / span, (std::log(high.q) - std::log(low.q)) / span};
    };
    for (int i = 0; i < 2 * section.order; ++i) {
        const Sensitivity fine = difference(i, step), coarse = difference(i, 2 * step);
        out[i].f0 = to_a_millionth((4 * fine.f0 - coarse.f0) / 3);
        out[i].q = to_a_millionth((4 * fine.q - coarse.q) / 3);
    }
}

}  // namespace quelvane
