#include "analysis/delay.h"

#include <algorithm>
#include <cmath>

#include "numeric/elementary.h"

namespace quelvane {

namespace {

// The frequency of the group delay's greatest value between low_hz and
// high_hz, where it has one peak: a golden-section search on a
// logarithmic scale.
double delay_peak_hz(const Model& model, double low_hz, double high_hz) {
    const auto delay = [&](double log_hz) { return model.delay_at(math::exp(log_hz)); };
    const double shrink = (std::sqrt(5.0) - 1) / 2;
    double a = math::log(low_hz), b = math::log(high_hz);
    double c = b - shrink * (b - a), d = a + shrink * (b - a);
    double at_c = delay(c), at_d = delay(d);
    // Far below a point's width on the picture.
    for (int i = 0; i < 40; ++i) {
        if (at_c > at_d) {
            b = d, d = c, at_d = at_c;
            c = b - shrink * (b - a), at_c = delay(c);
        } else {
            a = c, c = d, at_c = at_d;
            d = a + shrink * (b - a), at_d = delay(d);
        }
    }
    return math::exp((a + b) / 2);
}

}  // namespace

std::vector<double> delay_peaks(const Model& model, double low_hz, int per_decade, int count) {
    std::vector<double> peaks;
    const double factor = math::exp(math::log(10.0) / per_decade);
    double low = low_hz, hz = low * factor;
    double before = model.delay_at(low), here = model.delay_at(hz);
    for (int k = 1; k < count; ++k) {
        const double high = hz * factor, after = model.delay_at(high);
        // A peak stands out of the rounding that ripples a flat delay.
        if (before < here && here >= after && here - std::min(before, after) > 1e-9 * here)
            peaks.push_back(delay_peak_hz(model, low, high));
        low = hz, hz = high;
        before = here, here = after;
    }
    return peaks;
}

double peak_group_delay(const Design& design) {
    const Model m(design);
    // Four decades about the cutoff, finely enough that every peak of a
    // tenth-order Chebyshev design stands out; where the delay falls from
    // the start (Bessel), its start.
    constexpr int per_decade = 100, steps = 4 * per_decade;
    const double low = design.cutoff_hz / 100;
    double most = std::max(m.delay_at(low), m.delay_at(design.cutoff_hz * 100));
    for (double hz : delay_peaks(m, low, per_decade, steps)) most = std::max(most, m.delay_at(hz));
    return most;
}

}  // namespace quelvane
