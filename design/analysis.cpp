/*
 * Collects each section's figures, required GBW and sensitivities, beside the exact design's
 * figures and GBW when one is given.
 */
#include "design/analysis.h"

#include "design/cutoff.h"

namespace quelvane {

// Sections pair by index, so a non-null exact must hold built's sections in the same order.
Analysis analysed(const Design& built, const Design* exact) {
    Analysis a;
    a.count = built.count;
    a.compared = exact != nullptr;
    for (int i = 0; i < built.count; ++i) {
        SectionFigures& f = a.sections[i];
        const Section& section = built.sections[i];
        // With nothing to compare, the ideal fields repeat the built ones.
        if (exact == nullptr) {
            f.built = f.ideal = figures_of(section);
            f.gbw_hz = f.ideal_gbw_hz = required_gbw(section);
            sensitivities_of(section, f.sensitivity);
            continue;
        }
        // The built section's poles are told apart by the exact ones.
        f.ideal = figures_of(exact->sections[i]);
        f.ideal_gbw_hz = required_gbw(exact->sections[i]);
        f.built = figures_of(section, 0, &f.ideal);
        f.gbw_hz = required_gbw(section, &f.ideal);
        sensitivities_of(section, f.sensitivity, &f.ideal);
    }
    if (exact != nullptr) a.deviation = deviation_of(built, *exact);
    // Comes from the exact design when there is one, so part rounding doesn't move it.
    a.f3db_hz = f3db_hz(exact != nullptr ? *exact : built);
    return a;
}

}  // namespace quelvane
