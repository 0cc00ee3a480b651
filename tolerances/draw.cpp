/*
 * Scales each part of a copied design by a random factor keyed by seed, trial and part number, so
 * the built design stays as it was.
 */
#include "tolerances/draw.h"

#include <cstdint>

#include "tolerances/blocks.h"
#include "tolerances/random.h"

namespace quelvane {

Design drawn(const Design& built, const Trials& t, std::size_t trial) {
    Design d = built;
    // Runs on across sections: the order of the loops below decides which stream a part draws
    // from.
    std::uint16_t part = 0;
    const auto draw = [&](Part& p) {
        const double tolerance = p.resistor() ? t.resistor_tolerance : t.capacitor_tolerance;
        const Stream stream{t.seed, static_cast<std::uint32_t>(trial), part++};
        p.value *= part_factor(t.distribution, tolerance, stream);
    };
    for (int s = 0; s < d.count; ++s) {
        Section& section = d.sections[s];
        for (int i = 0; i < section.order; ++i) draw(section.series[i]);
        for (int i = 0; i < section.order; ++i) draw(section.computed[i]);
    }
    return d;
}

unsigned threads_of(const Trials& t) { return t.threads > 0 ? static_cast<unsigned>(t.threads) : default_threads(); }

}  // namespace quelvane
