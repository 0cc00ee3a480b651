/*
 * Compares two designs through their models: edge frequencies as relative shifts, pass-band
 * magnitudes as the greatest absolute difference in dB.
 */
#include "analysis/deviation.h"

#include <algorithm>
#include <cmath>

#include "analysis/model.h"

namespace quelvane {

Deviation deviation_of(const Design& built, const Design& ideal) {
    const Model b(built), i(ideal);
    const double fc = ideal.cutoff_hz;
    const double ideal_f3db_hz = edge_at(i, half_power, fc).value_or(fc);
    const auto shift = [](std::optional<double> edge, double from) -> std::optional<double> {
        if (!edge) return std::nullopt;
        // An edge at 1010 Hz against 1000 Hz gives 0.01.
        return *edge / from - 1;
    };
    Deviation d;
    d.f3db_shift = shift(edge_at(b, half_power, ideal_f3db_hz), ideal_f3db_hz);
    // The level sought is the ideal's own power at its cutoff, not half power.
    d.cutoff_shift = shift(edge_at(b, i.power_at(fc), fc), fc);
    double hz[pass_band_points];
    pass_band_hz(fc, built.kind, hz);
    for (double f : hz)
        d.pass_band_db = std::max(d.pass_band_db, std::abs(b.response_at(f, false).magnitude_db - i.response_at(f, false).magnitude_db));
    return d;
}

}  // namespace quelvane
