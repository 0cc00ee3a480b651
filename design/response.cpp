#include "design/response.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quelvane {

namespace {

// The fiftieth root of ten, by Newton's method at compile time.
constexpr double fiftieth_root_of_ten() {
    double x = 1.05;
    for (int i = 0; i < 60; ++i) {
        double power = 1;
        for (int j = 0; j < 49; ++j) power *= x;
        x -= (power * x - 10) / (50 * power);
    }
    return x;
}

constexpr double step = fiftieth_root_of_ten();
constexpr double degrees_per_radian = 180 / std::numbers::pi;

}  // namespace

double sweep_hz(double cutoff_hz, int i) {
    // Whole decades exactly, the steps between them by multiplication.
    double hz = cutoff_hz / 100;
    for (int d = 0; d < i / 50; ++d) hz *= 10;
    for (int s = 0; s < i % 50; ++s) hz *= step;
    return hz;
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
        double turned = std::atan2(d.imag(), d.real());
        if (turned < 0) turned += 2 * std::numbers::pi;
        phase += (c.lowpass ? 0 : c.orders[i] * std::numbers::pi / 2) - turned;
    }
    r.magnitude_db = 10 * std::log10(power);
    r.phase_deg = phase * degrees_per_radian;
    r.group_delay_s = delay / (2 * std::numbers::pi * c.scale_hz);
    return r;
}

namespace {

// Where the built magnitude falls to level for the last time on the way out
// of the pass band: above the cutoff for a low-pass design, below it for a
// high-pass one. A fine sweep finds the step, halving finds the point.
double edge_at(const Cascade& built, double level_db, double cutoff_hz) {
    const bool low = built.lowpass;
    const auto passes = [&](double hz) { return response_at(built, hz, false).magnitude_db >= level_db; };
    // From a decade inside the stop band toward the pass band.
    constexpr int per_decade = 200;
    const double factor = std::pow(10.0, 1.0 / per_decade);
    double outer = low ? cutoff_hz * 10 : cutoff_hz / 10;
    double inner = outer;
    for (int i = 0; i < 2 * per_decade && !passes(inner); ++i) {
        outer = inner;
        inner = low ? inner / factor : inner * factor;
    }
    for (int i = 0; i < 50; ++i) {
        const double middle = std::sqrt(inner * outer);
        (passes(middle) ? inner : outer) = middle;
    }
    return std::sqrt(inner * outer);
}

}  // namespace

Deviation deviation_of(const Design& built, const Design& ideal) {
    const Cascade b = cascade_of(built), i = cascade_of(ideal);
    const double fc = ideal.cutoff_hz;
    Deviation d;
    d.cutoff_shift = edge_at(b, response_at(i, fc, false).magnitude_db, fc) / fc - 1;
    double hz[pass_band_points];
    pass_band_hz(fc, built.kind, hz);
    for (double f : hz)
        d.pass_band_db = std::max(d.pass_band_db, std::abs(response_at(b, f, false).magnitude_db - response_at(i, f, false).magnitude_db));
    return d;
}

void pass_band_hz(double cutoff_hz, Kind kind, double hz[pass_band_points]) {
    const double factor = std::pow(10.0, 3.0 / (pass_band_points - 1));
    hz[0] = kind == Kind::lowpass ? cutoff_hz / 1000 : cutoff_hz * 1000;
    for (int k = 1; k < pass_band_points; ++k) hz[k] = kind == Kind::lowpass ? hz[k - 1] * factor : hz[k - 1] / factor;
}

}  // namespace quelvane
