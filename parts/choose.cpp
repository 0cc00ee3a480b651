#include "parts/choose.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "parts/band_power.h"
#include "parts/choose_candidates.h"
#include "parts/choose_opamp.h"
#include "parts/choose_together.h"
#include "parts/compensate_solve.h"
#include "numeric/elementary.h"
#include "parts/gbw.h"

namespace quelvane {

namespace {

using namespace choosing;

// --- one series: the other kind exact ---

// Around compensated parts, the other kind solved so that with the op-amp
// each section has the shape the compensated one has: each solve moves what
// the op-amp does to the parts less than the one before.
constexpr int exact_compensations = 4;

// Combinations of the given kind nearest first (the least product of each
// part's ratio to the exact one, either way up), then the smaller parts;
// the first that leaves a solution within the bound, looked for near and,
// for a three-pole section with none, thoroughly.
bool solved_exactly(const Target& t, Series series, Group given, Values& out) {
    Ladder ladders[3];
    for (int i = 0; i < t.order; ++i) ladders[i] = ladder_around(in(t.values, given)[i], series);
    struct Tried {
        Values values;
        double distance;
    };
    std::vector<Tried> tried;
    each_combination(ladders, t.order, [&](const double* parts, bool) {
        Tried c{t.values, 1};
        for (int i = 0; i < t.order; ++i) {
            const double r = parts[i] / in(t.values, given)[i];
            c.distance *= std::max(r, 1 / r);
            in(c.values, given)[i] = parts[i];
        }
        tried.push_back(c);
    });
    std::sort(tried.begin(), tried.end(), [&](const Tried& a, const Tried& b) {
        return a.distance != b.distance ? a.distance < b.distance : smaller_parts(t, a.values, b.values);
    });
    for (Search search : {Search::near, Search::thorough}) {
        for (const Tried& c : tried) {
            Values v = c.values;
            if (solve_group(t.kind, t.order, other(given), t.denominator, t.w, bound, search, v)) {
                Denominator wanted = t.denominator;
                if (t.compensating) compensated(t, other(given), search, exact_compensations, v, wanted);
                out = v;
                return true;
            }
        }
        if (t.order == 2) break;
    }
    return false;
}

ChosenParts failed(const Design& around, int section) {
    ChosenParts p;
    p.failed_section = section + 1;
    p.built = around;
    return p;
}

// How far a design's figures with its op-amp are from wanted: the largest
// |ln| of their ratios; unbounded where its poles cannot be followed.
double figures_apart(const Design& d, const Figures wanted[]) {
    Figures f[most_sections];
    if (!compensating::figures_with_opamp(d, wanted, f)) return unbounded;
    double most = 0;
    for (int s = 0; s < d.count; ++s) {
        most = std::max({most, std::abs(math::log(f[s].f0_hz / wanted[s].f0_hz)), std::abs(math::log(f[s].q / wanted[s].q))});
        if (d.sections[s].order == 3) most = std::max(most, std::abs(math::log(f[s].pole_hz / wanted[s].pole_hz)));
    }
    return std::isfinite(most) ? most : unbounded;
}

// Around compensated parts with one series: the kind solved, section by
// section, for each section alone; solved again for the cascade as a whole,
// as compensation solves it, where that keeps every part within the bound
// and brings the figures nearer (a low-pass section's Q hardly moves with
// its resistors near equal ones, where the solve may stop short).
void solved_in_cascade(const Design& exact, const Design& around, bool given_capacitors, Design& built) {
    const Group capacitors = exact.kind == Kind::lowpass ? Group::computed : Group::series;
    const Group solved = given_capacitors ? other(capacitors) : capacitors;
    Figures wanted[most_sections];
    compensating::ideal_figures(exact, wanted);
    Design cascade = built;
    compensating::Jacobian jacobian;
    if (!compensating::solve_parts(cascade, built, wanted, jacobian, solved).solved &&
        !(figures_apart(cascade, wanted) < figures_apart(built, wanted)))
        return;
    for (int s = 0; s < cascade.count; ++s) {
        const Values v = values_of(cascade.sections[s]), a = values_of(around.sections[s]);
        for (int i = 0; i < cascade.sections[s].order; ++i)
            if (!within(in(v, solved)[i], in(a, solved)[i], bound)) return;
    }
    built = cascade;
}

// --- both series: the sections together ---

constexpr int most_rounds = 4;

Design built_of(const Design& around, const std::vector<Kept>& kept, const int chosen[]) {
    Design d = around;
    for (std::size_t s = 0; s < kept.size(); ++s)
        d.sections[s] = with_values(around.sections[s], kept[s].candidates[static_cast<std::size_t>(chosen[s])].values);
    return d;
}

// What the loading adds at each point beyond each junction's own, with the
// choice: what turns the whole filter's ratio as the sections' ratios and
// junctions tell it into the whole circuit's |H|^2 over the exact design's.
void loading_of(const Design& built, const std::vector<Target>& targets, const std::vector<Kept>& kept,
                const int chosen[], const double hz[points], double correction[points]) {
    powers_at(circuit_of(built), hz, points, correction);
    double told[points];
    whole_ratios(kept, chosen, told);
    for (std::size_t s = 0; s < kept.size(); ++s)
        for (int k = 0; k < points; ++k) correction[k] /= targets[s].exact_power[k];
    for (int k = 0; k < points; ++k) correction[k] /= told[k];
}

// With a real op-amp the sections load each other: from each section's
// own best, chosen with what the whole circuit adds beyond the junctions
// there, then again with what it adds to that choice, until the choice
// stays.
void choose_with_loading(const Design& around, const std::vector<Target>& targets, const std::vector<Kept>& kept,
                         const double hz[points], int chosen[]) {
    double correction[points];
    for (int round = 0; round < most_rounds; ++round) {
        loading_of(built_of(around, kept, chosen), targets, kept, chosen, hz, correction);
        int before[most_sections];
        std::copy(chosen, chosen + kept.size(), before);
        choose_together(targets, kept, correction, chosen);
        if (std::equal(chosen, chosen + kept.size(), before)) break;
    }
}

// The most the pass band may depart from the exact design's for parts that
// need less of an op-amp: the goals the chooser's parts are held to.
double goal_db(Series capacitors, Series resistors) {
    if (capacitors == Series::e6) return 1.0;
    if (resistors == Series::e24 || resistors == Series::e48) return 0.5;
    return 0.1;
}

double power_ratio(double db) { return math::pow(10, db / 10); }

constexpr double clearly_less = 1.25;

// The GBW over scale_hz that the parts of around need, as the slopes tell it.
double needed_by(const std::vector<Target>& targets) {
    std::vector<double> summed(2 * points), own;
    for (const Target& t : targets) {
        own.clear();
        add_slopes(t, t.values, own);
        for (int k = 0; k < 2 * points; ++k) summed[static_cast<std::size_t>(k)] += own[static_cast<std::size_t>(k)];
    }
    return gbw_needed(summed.data());
}

// With an ideal op-amp: of the choices within 0.01 dB of the best, the one
// whose pass band needs the least GBW; where that is more than twice what
// the exact parts need, the allowance doubles, as far as the goal, until it
// is not. The slopes tell which choice to try; the GBW each needs
// (gbw_for_passband) decides between it and the best.
void choose_for_less_gbw(const Design& around, const std::vector<Target>& targets, const std::vector<Kept>& kept,
                         double goal, int chosen[]) {
    choose_together(targets, kept, nullptr, chosen);
    const double best_deviation = deviation_of(kept, chosen);
    const double most = std::max(best_deviation, power_ratio(goal));
    const double enough = 2 * needed_by(targets);
    int preferred[most_sections];
    std::copy(chosen, chosen + kept.size(), preferred);
    for (double extra_db = 0.01;; extra_db *= 2) {
        const double allowance = std::min(best_deviation * power_ratio(extra_db), most);
        prefer_less_gbw(kept, allowance, enough, preferred);
        if (allowance >= most || gbw_proxy(kept, preferred) <= enough) break;
    }
    if (std::equal(chosen, chosen + kept.size(), preferred)) return;
    // The slopes tell the GBW needed to some per cent: where they tell the
    // two apart by more, that decides.
    const double told_best = gbw_proxy(kept, chosen), told_less = gbw_proxy(kept, preferred);
    if (told_less < unbounded && told_less * clearly_less < told_best) {
        std::copy(preferred, preferred + kept.size(), chosen);
        return;
    }
    const auto guess = [&](double told) { return told < unbounded ? told * around.sections[0].scale_hz : 0; };
    const std::optional<double> best = gbw_for_passband(built_of(around, kept, chosen), {}, guess(told_best));
    const std::optional<double> less = gbw_for_passband(built_of(around, kept, preferred), {}, guess(told_less));
    if (less && (!best || *less < *best)) std::copy(preferred, preferred + kept.size(), chosen);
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
    std::vector<Target> targets(static_cast<std::size_t>(count));
    std::vector<double> sensitivity(targets.size() * points);
    for (int s = 0; s < count; ++s)
        if (!target_of(around.sections[s], hz, targets[static_cast<std::size_t>(s)], sensitivity.data() + s * points))
            return failed(around, s);
    place_points(targets, sensitivity, hz, placed);
    const bool ideal = around.opamp.ideal();
    if (!ideal)
        for (int s = 0; s < count; ++s)
            measure_with(targets[static_cast<std::size_t>(s)], around.opamp, exact.sections[s], compensating);
    mark_loading(targets);
    Values values[most_sections];
    if (capacitors != Series::none && resistors != Series::none) {
        std::vector<Kept> kept;
        for (int s = 0; s < count; ++s) {
            kept.push_back(best_candidates(targets[static_cast<std::size_t>(s)], capacitors, resistors));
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
            const Group given = given_capacitors ? capacitors_of(t.kind) : other(capacitors_of(t.kind));
            if (!solved_exactly(t, given_capacitors ? capacitors : resistors, given, values[s])) return failed(around, s);
        }
    }
    for (int s = 0; s < count; ++s) result.built.sections[s] = with_values(around.sections[s], values[s]);
    if (compensating && (capacitors == Series::none || resistors == Series::none))
        solved_in_cascade(exact, around, capacitors != Series::none, result.built);
    return result;
}

}  // namespace

ChosenParts choose_parts(const Design& exact, Series capacitors, Series resistors) {
    return chosen_around(exact, exact, false, capacitors, resistors);
}

ChosenParts choose_parts(const Design& exact, const Design& compensated, Series capacitors, Series resistors) {
    return chosen_around(exact, compensated, true, capacitors, resistors);
}

}  // namespace quelvane
