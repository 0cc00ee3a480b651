#include "parts/choose.h"

#include <algorithm>
#include <vector>

#include "parts/choose_candidates.h"

namespace quelvane {

namespace {

using namespace choosing;

constexpr int most_sweeps = 16;

// --- both series: the sections together ---

// The whole filter's deviation with one section's ratios r and the others'
// product; unbounded as soon as it passes limit.
double worst_with(const double* others, const double* r, double limit) {
    double high = 1, low = 1;
    for (int k = 0; k < points; ++k) {
        const double whole = others[k] * r[k];
        high = std::max(high, whole), low = std::min(low, whole);
        if (k % 8 == 7 && (high > limit || low * limit < 1)) return unbounded;
    }
    return std::max(high, 1 / low);
}

// The candidate of a section that, with the others held, makes the whole
// pass band best. The one it has is measured first: what it gives bounds
// the rest.
int best_with_others(const Target& t, const Kept& mine, const double* others, int current) {
    const std::vector<Candidate>& c = mine.candidates;
    std::vector<double> worst(c.size());
    double least = worst[static_cast<std::size_t>(current)] = worst_with(others, mine.ratios_of(current), unbounded);
    for (std::size_t j = 0; j < c.size(); ++j) {
        if (static_cast<int>(j) == current) continue;
        worst[j] = worst_with(others, mine.ratios_of(static_cast<int>(j)), least * tie);
        least = std::min(least, worst[j]);
    }
    return best_of(
        static_cast<int>(c.size()), [&](int j) { return worst[static_cast<std::size_t>(j)]; },
        [&](int a, int b) { return smaller_parts(t, c[static_cast<std::size_t>(a)].values, c[static_cast<std::size_t>(b)].values); },
        std::vector<bool>(c.size()));
}

// Each section starts from its own best; then each in turn takes the
// candidate that, with the others held, makes the whole filter best, until
// a sweep changes nothing.
void choose_together(const std::vector<Target>& targets, const std::vector<Kept>& kept, int chosen[most_sections]) {
    const std::size_t count = targets.size();
    for (std::size_t s = 0; s < count; ++s) chosen[s] = 0;
    double others[points];
    for (int sweep = 0; sweep < most_sweeps; ++sweep) {
        bool changed = false;
        for (std::size_t s = 0; s < count; ++s) {
            std::fill(others, others + points, 1.0);
            for (std::size_t o = 0; o < count; ++o)
                if (o != s)
                    for (int k = 0; k < points; ++k) others[k] *= kept[o].ratios_of(chosen[o])[k];
            const int best = best_with_others(targets[s], kept[s], others, chosen[s]);
            if (best != chosen[s]) chosen[s] = best, changed = true;
        }
        if (!changed) break;
    }
}

// --- one series: the other kind exact ---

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
                out = v;
                return true;
            }
        }
        if (t.order == 2) break;
    }
    return false;
}

ChosenParts failed(const Design& exact, int section) {
    ChosenParts p;
    p.failed_section = section + 1;
    p.built = exact;
    return p;
}

}  // namespace

ChosenParts choose_parts(const Design& exact, Series capacitors, Series resistors) {
    ChosenParts result;
    result.built = exact;
    if (capacitors == Series::none && resistors == Series::none) return result;
    double hz[points];
    pass_band_hz(exact.cutoff_hz, exact.kind, hz);
    const int count = std::clamp(exact.count, 0, most_sections);
    std::vector<Target> targets(static_cast<std::size_t>(count));
    std::vector<double> sensitivity(targets.size() * points);
    for (int s = 0; s < count; ++s)
        if (!target_of(exact.sections[s], hz, targets[static_cast<std::size_t>(s)], sensitivity.data() + s * points))
            return failed(exact, s);
    place_points(targets, sensitivity, hz);
    Values values[most_sections];
    if (capacitors != Series::none && resistors != Series::none) {
        std::vector<Kept> kept;
        for (int s = 0; s < count; ++s) {
            kept.push_back(best_candidates(targets[static_cast<std::size_t>(s)], capacitors, resistors));
            if (kept.back().candidates.empty()) return failed(exact, s);
        }
        int chosen[most_sections];
        choose_together(targets, kept, chosen);
        for (int s = 0; s < count; ++s)
            values[s] = kept[static_cast<std::size_t>(s)].candidates[static_cast<std::size_t>(chosen[s])].values;
    } else {
        const bool given_capacitors = capacitors != Series::none;
        for (int s = 0; s < count; ++s) {
            const Target& t = targets[static_cast<std::size_t>(s)];
            const Group given = given_capacitors ? capacitors_of(t.kind) : other(capacitors_of(t.kind));
            if (!solved_exactly(t, given_capacitors ? capacitors : resistors, given, values[s])) return failed(exact, s);
        }
    }
    for (int s = 0; s < count; ++s) result.built.sections[s] = with_values(exact.sections[s], values[s]);
    return result;
}

}  // namespace quelvane
