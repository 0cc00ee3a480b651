#include "analysis/analysis.h"

#include "analysis/cutoff.h"

namespace quelvane {

namespace {

// The built section's poles are told apart by the exact ones.
SectionFigures section_figures(const Section& built, const Section* exact, bool with_sensitivities) {
    SectionFigures f;
    if (exact == nullptr) {
        f.built = f.ideal = figures_of(built);
        f.gbw_hz = f.ideal_gbw_hz = required_gbw(built);
    } else {
        f.ideal = figures_of(*exact);
        f.ideal_gbw_hz = required_gbw(*exact);
        f.built = figures_of(built, 0, &f.ideal);
        f.gbw_hz = required_gbw(built, &f.ideal);
    }
    if (with_sensitivities) sensitivities_of(built, f.sensitivity, exact != nullptr ? &f.ideal : nullptr);
    return f;
}

}  // namespace

Analysis analysed(const Design& built, const Design* exact, Depth depth) {
    Analysis a;
    a.compared = exact != nullptr;
    if (depth == Depth::none) return a;
    const bool everything = depth == Depth::everything;
    for (int i = 0; i < built.count; ++i)
        a.sections[i] = section_figures(built.sections[i], exact != nullptr ? &exact->sections[i] : nullptr, everything);
    if (!everything) return a;
    if (exact != nullptr) a.deviation = deviation_of(built, *exact);
    a.f3db_hz = f3db_hz(exact != nullptr ? *exact : built);
    return a;
}

}  // namespace quelvane
