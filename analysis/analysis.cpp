#include "analysis/analysis.h"

#include <algorithm>
#include <cmath>

#include "analysis/circuit_poles.h"
#include "analysis/cutoff.h"

namespace quelvane {

namespace {

// The built section's poles are told apart by the exact ones.
SectionFigures section_figures(const Section& built, const Section* exact) {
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
    return f;
}

// Parts in the order of their references, capacitors first: a tie goes to
// the one listed first.
bool listed_before(const Part& a, const Part& b) {
    if (a.letter != b.letter) return a.letter == 'C';
    return a.number < b.number;
}

// How far a part's tolerance moves the pass band: its sensitivities on its
// section's f0 and Q, through that section's response at the pass band's
// points, the most either way.
MostSensitive most_sensitive(const Design& built, const Analysis& a, double resistor_tolerance,
                             double capacitor_tolerance) {
    double hz[pass_band_points], f0_slope[pass_band_points], q_slope[pass_band_points];
    pass_band_hz(built.cutoff_hz, built.kind, hz);
    MostSensitive most;
    for (int i = 0; i < built.count; ++i) {
        const Section& section = built.sections[i];
        gain_slopes(section, a.sections[i].built, hz, pass_band_points, f0_slope, q_slope);
        Part parts[6];
        const int count = parts_of(section, parts);
        for (int k = 0; k < count; ++k) {
            const double tolerance = parts[k].resistor() ? resistor_tolerance : capacitor_tolerance;
            const Sensitivity& s = a.sections[i].sensitivity[k];
            double moved = 0;
            for (int j = 0; j < pass_band_points; ++j)
                moved = std::max(moved, std::abs(s.f0 * f0_slope[j] + s.q * q_slope[j]) * tolerance);
            // Within a billionth of each other two parts move it alike.
            const bool tie = std::abs(moved - most.pass_band_db) <= 1e-9 * moved;
            if (moved > 0 && (most.section == 0 || (tie ? listed_before(parts[k], most.part) : moved > most.pass_band_db)))
                most = {i + 1, parts[k], tolerance, moved};
        }
    }
    return most;
}

}  // namespace

Analysis analysed(const Design& built, const Design* exact, const AnalysisNeeds& needs) {
    Analysis a;
    a.compared = exact != nullptr;
    if (!needs.sections && !needs.filter && !needs.sensitivities) return a;
    for (int i = 0; i < built.count; ++i) {
        SectionFigures& f = a.sections[i];
        f = section_figures(built.sections[i], exact != nullptr ? &exact->sections[i] : nullptr);
        if (f.gbw_hz > a.largest_gbw_hz) a.largest_gbw_hz = f.gbw_hz, a.largest_gbw_section = i + 1;
    }
    // With a real op-amp the sections' own figures are the whole circuit's.
    if (!built.opamp.ideal()) {
        Figures references[most_sections], with_opamp[most_sections];
        for (int i = 0; i < built.count; ++i) references[i] = a.sections[i].ideal;
        circuit_figures(built, with_opamp, references);
        for (int i = 0; i < built.count; ++i) a.sections[i].built = with_opamp[i];
    }
    if (needs.sensitivities) {
        Figures references[most_sections];
        for (int i = 0; i < built.count; ++i) references[i] = a.sections[i].ideal;
        if (built.opamp.ideal()) {
            for (int i = 0; i < built.count; ++i)
                sensitivities_of(built.sections[i], a.sections[i].sensitivity, a.compared ? &references[i] : nullptr);
        } else {
            for (int i = 0; i < built.count; ++i) sensitivities_with_opamp(built, i, a.sections[i].sensitivity, references);
        }
        a.most_sensitive = most_sensitive(built, a, needs.resistor_tolerance, needs.capacitor_tolerance);
    }
    if (!needs.filter) return a;
    a.f3db_hz = f3db_hz(exact != nullptr ? *exact : built).value_or(0);
    if (exact != nullptr) a.deviation = deviation_of(built, *exact);
    return a;
}

}  // namespace quelvane
