#include "analysis/delay.h"

#include <algorithm>

#include "numeric/elementary.h"
#include "numeric/peak.h"

namespace quelvane {

namespace {

// The frequency of the group delay's greatest value between low_hz and
// high_hz, where it has one peak: a golden-section search on a
// logarithmic scale.
double delay_peak_hz(const Model& model, double low_hz, double high_hz) {
    // Far below a point's width on the picture.
    return math::peak_hz([&](double hz) { return model.delay_at(hz); }, low_hz, high_hz, 40);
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
