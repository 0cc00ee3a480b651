#include "analysis/sensitivity.h"

#include <cmath>
#include <numbers>

#include "analysis/circuit_poles.h"
#include "filter/denominator.h"
#include "numeric/elementary.h"
#include "numeric/logarithm.h"

namespace quelvane {

namespace {

// To a millionth: the difference's own error lies far below, and the digits
// past it would be noise in every report.
double to_a_millionth(double value) { return std::round(value * 1e6) / 1e6 + 0.0; }

// A part's value times factor.
Section with_part_scaled(const Section& section, int index, double factor) {
    Section s = section;
    Part& part = index < s.order ? s.series[index] : s.computed[index - s.order];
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

// Central differences on the logarithm at two steps, extrapolated
// (Richardson): the error falls as the fourth power of the step, and the
// step stays far above the poles' own rounding. figures(i, factor) is the
// pair's figures with part i times factor.
template <class FiguresWith>
void extrapolated(int parts, const FiguresWith& figures, Sensitivity out[6]) {
    constexpr double step = 1e-5;
    const auto difference = [&](int i, double h) {
        const double up = 1 + h, down = 1 / up, span = 2 * math::log(up);
        const Figures high = figures(i, up), low = figures(i, down);
        return Sensitivity{(math::log(high.f0_hz) - math::log(low.f0_hz)) / span, (math::log(high.q) - math::log(low.q)) / span};
    };
    for (int i = 0; i < parts; ++i) {
        const Sensitivity fine = difference(i, step), coarse = difference(i, 2 * step);
        out[i].f0 = to_a_millionth((4 * fine.f0 - coarse.f0) / 3);
        out[i].q = to_a_millionth((4 * fine.q - coarse.q) / 3);
    }
}

}  // namespace

void sensitivities_of(const Section& section, Sensitivity out[6], const Figures* reference) {
    extrapolated(
        2 * section.order, [&](int i, double factor) { return pair_of(with_part_scaled(section, i, factor), reference); }, out);
}

void sensitivities_with_opamp(const Design& design, int section, Sensitivity out[6], const Figures* references) {
    extrapolated(
        2 * design.sections[section].order,
        [&](int i, double factor) {
            Design changed = design;
            changed.sections[section] = with_part_scaled(design.sections[section], i, factor);
            return circuit_section_figures(changed, section, references);
        },
        out);
}

namespace {

// The section's gain in dB at x, its denominator made from shape: a
// high-pass section's numerator is d[order] x^order, its gain far above
// the cutoff one.
double gain_db(const Shape& shape, int order, Kind kind, double x) {
    const Denominator d = denominator_of(shape, order);
    const double u = x * x, real = 1 - d.d[2] * u, imaginary = d.d[1] - d.d[3] * u;
    const double power = real * real + u * imaginary * imaginary;
    double numerator = 1;
    if (kind == Kind::highpass)
        for (int i = 0; i < order; ++i) numerator *= u;
    if (kind == Kind::highpass) numerator *= d.d[order] * d.d[order];
    return decibels(numerator / power);
}

}  // namespace

void gain_slopes(const Section& section, const Figures& figures, const double* hz, int count, double* f0_slope,
                 double* q_slope) {
    constexpr double h = 1e-5;
    const double scale = section.scale_hz;
    const Shape shape{figures.pole_hz / scale, figures.f0_hz / scale, figures.q};
    const double span = 2 * natural_log(1 + h);
    for (int k = 0; k < count; ++k) {
        const double x = hz[k] / scale;
        Shape up = shape, down = shape;
        up.f0 *= 1 + h, down.f0 /= 1 + h;
        f0_slope[k] = (gain_db(up, section.order, section.kind, x) - gain_db(down, section.order, section.kind, x)) / span;
        up = down = shape;
        up.q *= 1 + h, down.q /= 1 + h;
        q_slope[k] = (gain_db(up, section.order, section.kind, x) - gain_db(down, section.order, section.kind, x)) / span;
    }
}

}  // namespace quelvane
