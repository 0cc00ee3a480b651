/*
 * Synthesizes a design for its section layout, then overwrites the part values and frequencies in
 * double precision. Random builds scale a copy part by part, leaving the exact design untouched.
 */
#include "builds.h"

#include <numbers>

#include "tolerances/random.h"
#include "filter/table.h"

namespace test {

using namespace quelvane;

Design exact_design(int family, Kind kind, int order, double cutoff_hz, double equal) {
    Design d = *synthesized({families[family], kind, order, static_cast<float>(cutoff_hz), static_cast<float>(equal)});
    // In double, not as the report's floats.
    const double scale = 2 * std::numbers::pi * cutoff_hz * equal;
    for (int s = 0; s < d.count; ++s) {
        Section& section = d.sections[s];
        section.scale_hz = cutoff_hz;
        for (int i = 0; i < section.order; ++i) section.series[i].value = equal;
    }
    d.cutoff_hz = cutoff_hz;
    for (int i = 1; i <= order; ++i) {
        const double entry = fd[family][order][i];
        // At 1000 Hz and 10k, a low-pass entry of 1 gives 1 / 6.283e7, about 15.9 nF.
        computed_part(d, i).value = (kind == Kind::lowpass ? entry : 1 / entry) / scale;
    }
    return d;
}

Design random_build(const Design& exact, double tolerance, std::uint64_t seed, std::uint32_t trial) {
    Design b = exact;
    // Runs on across sections: after a third-order section (0 to 5) the next one starts at 6.
    std::uint16_t part = 0;
    const auto scale = [&](Part& p) {
        p.value *= part_factor(Distribution::uniform, tolerance, Stream{seed, trial, part++});
    };
    for (int s = 0; s < b.count; ++s) {
        Section& section = b.sections[s];
        for (int i = 0; i < section.order; ++i) scale(section.series[i]);
        // Must follow the series loop, since the order of the calls decides which stream each part
        // draws from.
        for (int i = 0; i < section.order; ++i) scale(section.computed[i]);
    }
    return b;
}

}  // namespace test
