/*
 * Replaces a design's part values with ones from the requested series and returns the rebuilt
 * design. Both public overloads run one routine, which samples the pass band, prepares a target
 * for each section and then branches. With two series it gathers candidates for each section and
 * picks among them jointly; with one, it solves the other kind of part. The first section without
 * a solution ends the run.
 */
#include "parts/choose.h"

#include <algorithm>
#include <vector>

#include "parts/choose_candidates.h"
#include "parts/choose_one_series.h"
#include "parts/choose_whole.h"

namespace quelvane {

namespace {

using namespace choosing;

// section counts from 0 here, so index 2 is reported as 3 and 0 stays free to mean success.
ChosenParts failed(const Design& around, int section) {
    ChosenParts p;
    p.failed_section = section + 1;
    p.built = around;
    return p;
}

// Around the parts of around (the exact design, or the parts compensated
// for its op-amp), against the exact design's response, measured with
// around's op-amp.
ChosenParts chosen_around(const Design& exact, const Design& around, bool compensating, Series capacitors,
                          Series resistors) {
    ChosenParts result;
    result.built = around;
    if (capacitors == Series::none && resistors == Series::none) return result;
    double hz[points], placed[points];
    pass_band_hz(exact.cutoff_hz, exact.kind, hz);
    const int count = std::clamp(around.count, 0, most_sections);
    // The clamp keeps s inside the fixed arrays below and a negative count from becoming a huge
    // vector size.
    std::vector<Target> targets(static_cast<std::size_t>(count));
    std::vector<double> sensitivity(targets.size() * points);
    for (int s = 0; s < count; ++s)
        if (!target_of(around.sections[s], hz, targets[static_cast<std::size_t>(s)], sensitivity.data() + s * points))
            return failed(around, s);
    place_points(targets, sensitivity, hz, placed);
    const bool ideal = around.opamp.ideal();
    // Indexes exact by around's count, so both designs must have matching sections.
    if (!ideal)
        for (int s = 0; s < count; ++s)
            measure_with(targets[static_cast<std::size_t>(s)], around.opamp, exact.sections[s], compensating);
    mark_loading(targets);
    Values values[most_sections];
    if (capacitors != Series::none && resistors != Series::none) {
        std::vector<Kept> kept;
        for (int s = 0; s < count; ++s) {
            kept.push_back(best_candidates(targets[static_cast<std::size_t>(s)], capacitors, resistors));
            // Must precede the joint choice: chosen starts at index 0, which an empty list lacks.
            if (kept.back().candidates.empty()) return failed(around, s);
        }
        int chosen[most_sections] = {};
        if (ideal) {
            choose_for_less_gbw(around, targets, kept, goal_db(capacitors, resistors), chosen);
        } else {
            choose_with_loading(around, targets, kept, placed, chosen);
        }
        for (int s = 0; s < count; ++s)
            values[s] = kept[static_cast<std::size_t>(s)].candidates[static_cast<std::size_t>(chosen[s])].values;
    } else {
        const bool given_capacitors = capacitors != Series::none;
        for (int s = 0; s < count; ++s) {
            const Target& t = targets[static_cast<std::size_t>(s)];
            // A low-pass section has its resistors in Group::series, so given resistors select
            // that group there.
            const Group given = given_capacitors ? capacitors_of(t.kind) : other(capacitors_of(t.kind));
            if (!solved_exactly(t, given_capacitors ? capacitors : resistors, given, values[s])) return failed(around, s);
        }
    }
    for (int s = 0; s < count; ++s) result.built.sections[s] = with_values(around.sections[s], values[s]);
    // Runs last because it starts from the sections just written into result.built.
    if (compensating && (capacitors == Series::none || resistors == Series::none))
        solved_in_cascade(exact, around, capacitors != Series::none, result.built);
    return result;
}

}  // namespace

// Passing exact twice makes it both the target and the centre of the bounds.
ChosenParts choose_parts(const Design& exact, Series capacitors, Series resistors) {
    return chosen_around(exact, exact, false, capacitors, resistors);
}

ChosenParts choose_parts(const Design& exact, const Design& compensated, Series capacitors, Series resistors) {
    return chosen_around(exact, compensated, true, capacitors, resistors);
}

}  // namespace quelvane
