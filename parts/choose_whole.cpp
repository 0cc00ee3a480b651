#include "parts/choose_whole.h"

#include <algorithm>
#include <optional>

#include "numeric/elementary.h"
#include "parts/band_power.h"
#include "parts/choose_together.h"
#include "parts/gbw.h"

namespace quelvane::choosing {

namespace {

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

// Whether the choice preferred needs less GBW than best. The slopes tell
// the GBW needed to some per cent: where they tell the two apart by more,
// that decides; else gbw_for_passband, starting from what they tell.
bool needs_less(const Design& around, const std::vector<Kept>& kept, const int preferred[], const int best[]) {
    const double told_best = gbw_proxy(kept, best), told_less = gbw_proxy(kept, preferred);
    if (told_less < unbounded && told_less * clearly_less < told_best) return true;
    const auto guess = [&](double told) { return told < unbounded ? told * around.sections[0].scale_hz : 0; };
    const std::optional<double> b = gbw_for_passband(built_of(around, kept, best), {}, guess(told_best));
    const std::optional<double> less = gbw_for_passband(built_of(around, kept, preferred), {}, guess(told_less));
    return less && (!b || *less < *b);
}

}  // namespace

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

double goal_db(Series capacitors, Series resistors) {
    if (capacitors == Series::e6) return 1.0;
    if (resistors == Series::e24 || resistors == Series::e48) return 0.5;
    return 0.1;
}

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
    if (!std::equal(chosen, chosen + kept.size(), preferred) && needs_less(around, kept, preferred, chosen))
        std::copy(preferred, preferred + kept.size(), chosen);
}

}  // namespace quelvane::choosing
