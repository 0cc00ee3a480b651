/*
 * Turns the model's response into attenuation, positive below 0 dB: at one frequency, or the worst
 * over the pass band.
 */
#include "analysis/stopband.h"

#include <algorithm>

#include "analysis/model.h"
#include "numeric/elementary.h"

namespace quelvane {

double attenuation_db(const Design& design, double hz) { return -Model(design).response_at(hz, false).magnitude_db; }

double passband_attenuation_db(const Design& design, double edge_hz) {
    const Model model(design);
    double hz[pass_band_points];
    pass_band_hz(edge_hz, design.kind, hz);
    // Starting from the edge counts it whether or not the points include it.
    double least = model.power_at(edge_hz);
    for (const double f : hz) least = std::min(least, model.power_at(f));
    // The least power is the greatest loss, so one logarithm serves: 0.5 gives 3.01 dB.
    return -10 * math::log10(least);
}

}  // namespace quelvane
