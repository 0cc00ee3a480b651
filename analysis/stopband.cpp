#include "analysis/stopband.h"

#include <algorithm>
#include <cmath>

#include "analysis/cutoff.h"
#include "analysis/response.h"

namespace quelvane {

double attenuation_db(const Design& design, double hz) {
    return -response_at(cascade_of(design), hz, false).magnitude_db;
}

OrderFound order_for_stopband(Requirements asked, double hz, double db) {
    OrderFound found;
    for (int n = 2; n <= 10; ++n) {
        asked.n = n;
        const Requirements at = placed(asked);
        // A table cutoff or element values beyond single precision build no design.
        if (at.fc == 0 || !within_single_precision(at, element_values(at))) continue;
        const double reached = attenuation_db(synthesized(at), hz);
        if (reached >= db) return {n, reached, n};
        if (found.best_order == 0 || reached > found.reached_db) {
            found.best_order = n;
            found.reached_db = reached;
        }
    }
    return found;
}

double peak_group_delay(const Design& design) {
    const Cascade c = cascade_of(design);
    const auto delay = [&](double log_hz) { return response_at(c, std::exp(log_hz), false).group_delay_s; };
    // Four decades about the cutoff, finely enough that every peak of a
    // tenth-order Chebyshev design stands out, then a golden-section search
    // between the neighbours of the largest point.
    constexpr int per_decade = 100, points = 4 * per_decade + 1;
    const double first = std::log(design.cutoff_hz / 100), step = std::log(10.0) / per_decade;
    int best = 0;
    double best_delay = delay(first);
    for (int i = 1; i < points; ++i) {
        const double d = delay(first + i * step);
        if (d > best_delay) best = i, best_delay = d;
    }
    double low = first + (best - 1) * step, high = first + (best + 1) * step;
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 60; ++i) {
        const double a = high - ratio * (high - low), b = low + ratio * (high - low);
        if (delay(a) < delay(b)) {
            low = a;
        } else {
            high = b;
        }
    }
    return std::max(best_delay, delay((low + high) / 2));
}

}  // namespace quelvane
