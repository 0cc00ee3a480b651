#include "analysis/response.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/elementary.h"

namespace quelvane {

namespace {

// The per_decade-th root of ten, by Newton's method from above, where it
// falls without a turn.
double root_of_ten(int per_decade) {
    double x = 1 + 3.0 / per_decade;
    for (int i = 0; i < 60; ++i) {
        double power = 1;
        for (int j = 0; j < per_decade - 1; ++j) power *= x;
        x -= (power * x - 10) / (per_decade * power);
    }
    return x;
}

constexpr double degrees_per_radian = 180 / std::numbers::pi;

}  // namespace

std::vector<double> sweep_of(double cutoff_hz, int per_decade, int decades_above) {
    const double step = root_of_ten(per_decade);
    const int decades = 2 + decades_above;
    std::vector<double> sweep;
    sweep.reserve(static_cast<std::size_t>(decades * per_decade + 1));
    // Whole decades exactly, the steps between them by multiplication.
    double decade = cutoff_hz / 100;
    for (int d = 0; d <= decades; ++d, decade *= 10) {
        double hz = decade;
        for (int s = 0; s < (d < decades ? per_decade : 1); ++s, hz *= step) sweep.push_back(hz);
    }
    return sweep;
}

std::vector<double> sweep_between(double low_hz, double high_hz, int per_decade) {
    std::vector<double> sweep;
    // A step short of the end by less than a millionth of one is the end.
    const double steps = math::log10(high_hz / low_hz) * per_decade - 1e-6;
    for (int k = 0; k < steps; ++k) sweep.push_back(low_hz * math::pow(10.0, static_cast<double>(k) / per_decade));
    sweep.push_back(high_hz);
    return sweep;
}

Cascade cascade_of(const Design& design) {
    Cascade c;
    c.count = design.count;
    c.lowpass = design.kind == Kind::lowpass;
    c.scale_hz = design.count > 0 ? design.sections[0].scale_hz : design.cutoff_hz;
    for (int i = 0; i < c.count; ++i) {
        c.sections[i] = transfer_function(design.sections[i]);
        c.orders[i] = design.sections[i].order;
    }
    return c;
}

// Each section's H = N(x) / D(x) with x = j f / fc. N is a positive constant
// (low-pass) or a positive constant times x to the section's order
// (high-pass), so its phase is 0 or the order times 90 degrees. D is a
// Hurwitz polynomial: its phase rises from 0 without a turn back, by 90
// degrees a degree, so for a degree of three at most it lies in [0, 2 pi)
// and atan2 gives it but for a whole turn. Its group delay is
// Re(D'(x) / D(x)) / (2 pi fc).
Response response_at(const Cascade& c, double hz, bool with_phase) {
    Response r;
    r.hz = hz;
    const Complex x(0, hz / c.scale_hz);
    double power = 1, phase = 0, delay = 0;
    for (int i = 0; i < c.count; ++i) {
        const auto [d, slope] = evaluated_at(c.sections[i].denominator, x);
        const double d_norm = std::norm(d);
        power *= std::norm(value_at(c.sections[i].numerator, x)) / d_norm;
        // Re(D' / D) without a complex division.
        delay += (slope.real() * d.real() + slope.imag() * d.imag()) / d_norm;
        if (!with_phase) continue;
        double turned = math::atan2(d.imag(), d.real());
        if (turned < 0) turned += 2 * std::numbers::pi;
        phase += (c.lowpass ? 0 : c.orders[i] * std::numbers::pi / 2) - turned;
    }
    r.magnitude_db = 10 * math::log10(power);
    r.phase_deg = phase * degrees_per_radian;
    r.group_delay_s = delay / (2 * std::numbers::pi * c.scale_hz);
    return r;
}

double power_at(const Cascade& c, double hz) {
    const Complex x(0, hz / c.scale_hz);
    double power = 1;
    for (int i = 0; i < c.count; ++i)
        power *= std::norm(value_at(c.sections[i].numerator, x)) / std::norm(value_at(c.sections[i].denominator, x));
    return power;
}

// A fine sweep finds the step, halving finds the point: by arithmetic and
// square roots alone, so that it is the same to the last digit wherever the
// program runs.
std::optional<double> edge_search(bool low, double level, double from_hz, const std::function<double(double)>& power) {
    const auto passes = [&](double hz) { return power(hz) >= level; };
    // From a decade inside the stop band toward the pass band.
    constexpr int per_decade = 200;
    const double factor = root_of_ten(per_decade);
    double outer = low ? from_hz * 10 : from_hz / 10;
    double inner = outer;
    for (int i = 0; i < 2 * per_decade && !passes(inner); ++i) {
        outer = inner;
        inner = low ? inner / factor : inner * factor;
    }
    // The end of the search is no figure of the filter.
    if (!passes(inner)) return std::nullopt;
    for (int i = 0; i < 50; ++i) {
        const double middle = std::sqrt(inner * outer);
        (passes(middle) ? inner : outer) = middle;
    }
    return std::sqrt(inner * outer);
}

std::optional<double> edge_at(const Cascade& cascade, double level, double from_hz) {
    return edge_search(cascade.lowpass, level, from_hz, [&](double hz) { return power_at(cascade, hz); });
}

double delay_at(const Cascade& c, double hz) {
    const Complex x(0, hz / c.scale_hz);
    double delay = 0;
    for (int i = 0; i < c.count; ++i) {
        const auto [d, slope] = evaluated_at(c.sections[i].denominator, x);
        delay += (slope.real() * d.real() + slope.imag() * d.imag()) / std::norm(d);
    }
    return delay / (2 * std::numbers::pi * c.scale_hz);
}

void pass_band_hz(double cutoff_hz, Kind kind, double hz[pass_band_points]) {
    const double factor = math::pow(10.0, 3.0 / (pass_band_points - 1));
    hz[0] = kind == Kind::lowpass ? cutoff_hz / 1000 : cutoff_hz * 1000;
    for (int k = 1; k < pass_band_points; ++k) hz[k] = kind == Kind::lowpass ? hz[k - 1] * factor : hz[k - 1] / factor;
}

}  // namespace quelvane
