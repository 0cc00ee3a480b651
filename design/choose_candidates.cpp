#include "design/choose_candidates.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelvane::choosing {

namespace {

constexpr std::size_t evaluated = 96;  // combinations measured a section, by their first-order estimate
constexpr std::size_t kept = 32;
// A solved resistor just beyond the bound may round to one within it.
constexpr double solved_bound = 2 * bound;

// Resistor values tried each way around a solved one: one, but two for a
// low-pass two-pole section, whose Q hardly changes when its two resistors
// move apart along the curve of its exact f0.
int resistor_steps(const Target& t) { return t.order == 2 && t.kind == Kind::lowpass ? 2 : 1; }

// A stretch of a series, stored once, to round to without converting
// decimal values again and again.
class Rungs {
public:
    Rungs(Series series, double lowest, double highest) {
        const int first = step_at_or_below(lowest, series) - 3, last = step_at_or_below(highest, series) + 3;
        for (int step = first; step <= last; ++step) values_.push_back(series_step(series, step));
    }

    // The values within steps each way of v, v itself counting as one when
    // it is in the series.
    Ladder around(double v, int steps) const {
        const auto above = std::upper_bound(values_.begin(), values_.end(), v);
        const auto at = above - (above != values_.begin() && *(above - 1) == v ? 1 : 0);
        Ladder ladder;
        const auto from = std::max(values_.begin(), above - steps), to = std::min(values_.end(), at + steps);
        for (auto i = from; i < to; ++i) ladder.value[ladder.count++] = *i;
        return ladder;
    }

private:
    std::vector<double> values_;
};

// Swapping a two-pole section's series pair leaves its response as it is,
// and a tie goes to the smaller first part: of two such combinations, both
// tried, the other one is left out.
bool swapped_twin(const Target& t, const double* series, const Ladder* ladders) {
    return t.order == 2 && series[0] > series[1] && ladders[0].holds(series[1]) && ladders[1].holds(series[0]) &&
           within(series[1], t.values.series[0], bound) && within(series[0], t.values.series[1], bound);
}

void add_rounded(const Target& t, const Rungs& rungs, const Values& solved, std::vector<Candidate>& out) {
    const Group g = other(capacitors_of(t.kind));
    Ladder ladders[3];
    for (int i = 0; i < t.order; ++i) ladders[i] = rungs.around(in(solved, g)[i], resistor_steps(t));
    each_combination(ladders, t.order, [&](const double* resistors, bool) {
        Values v = solved;
        std::copy(resistors, resistors + t.order, in(v, g));
        if (!within_bounds(t, v, g) || (g == Group::series && swapped_twin(t, v.series, ladders))) return;
        out.push_back({v, proxy_of(t, denominator_of(t.kind, t.order, v, t.w))});
    });
}

// Where a low-pass two-pole section's capacitors leave no real pair of
// resistors (C1 < 4 Q^2 C2), equal ones keep its f0 and come nearest to its Q.
bool equal_resistors(const Target& t, Values& v) {
    if (t.order != 2 || t.kind != Kind::lowpass) return false;
    v.series[0] = v.series[1] = 1;
    const double r = std::sqrt(t.denominator.d[2] / denominator_of(t.kind, 2, v, t.w).d[2]);
    v.series[0] = v.series[1] = r;
    return within_bounds(t, v, Group::series);
}

std::vector<Candidate> candidates_of(const Target& t, Series capacitors, Series resistors, Search search) {
    const Group g = capacitors_of(t.kind);
    Ladder ladders[3];
    std::size_t most = 1;
    double lowest = unbounded, highest = 0;
    for (int i = 0; i < t.order; ++i) {
        ladders[i] = ladder_around(in(t.values, g)[i], capacitors);
        most *= static_cast<std::size_t>(ladders[i].count * 2 * resistor_steps(t));
        lowest = std::min(lowest, in(t.values, other(g))[i] / solved_bound);
        highest = std::max(highest, in(t.values, other(g))[i] * solved_bound);
    }
    const Rungs rungs(resistors, lowest, highest);
    std::vector<Candidate> out;
    out.reserve(most);
    // Along a row of combinations (the last capacitor changing) each
    // three-pole solution starts from the one before it, which is near.
    Values previous = t.values;
    bool follows = false;
    each_combination(ladders, t.order, [&](const double* caps, bool last_only) {
        follows = follows && last_only && t.order == 3 && search == Search::near;
        if (g == Group::series && swapped_twin(t, caps, ladders)) return;
        Values v = follows ? previous : t.values;
        std::copy(caps, caps + t.order, in(v, g));
        const bool solved = solve_group(t.kind, t.order, other(g), t.denominator, t.w, solved_bound, search, v);
        follows = solved && within_bounds(t, v, other(g), solved_bound);
        if (follows) {
            previous = v;
            add_rounded(t, rungs, v, out);
        } else if (!solved && equal_resistors(t, v)) {
            add_rounded(t, rungs, v, out);
        }
    });
    return out;
}

// The combinations least off to first order are measured, the likeliest
// first, each only as far as it can still be among the kept; the best of
// them are kept, best first.
std::vector<Candidate> kept_of(const Target& t, std::vector<Candidate> all) {
    std::vector<int> order(all.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    const auto by_proxy = [&](int a, int b) {
        const double pa = all[static_cast<std::size_t>(a)].proxy, pb = all[static_cast<std::size_t>(b)].proxy;
        return pa != pb ? pa < pb : a < b;
    };
    const std::size_t pool = std::min(order.size(), evaluated);
    const auto end = order.begin() + static_cast<long>(pool);
    if (pool > 0) std::nth_element(order.begin(), end - 1, order.end(), by_proxy);
    std::sort(order.begin(), end, by_proxy);
    std::vector<Candidate> measured;
    std::vector<double> least;  // the least deviations so far, ascending
    for (auto i = order.begin(); i != end; ++i) {
        Candidate c = all[static_cast<std::size_t>(*i)];
        const double limit = least.size() < kept ? unbounded : least.back() * tie;
        c.worst = worst_of(t, denominator_of(t.kind, t.order, c.values, t.w), limit);
        if (c.worst == unbounded) continue;
        measured.push_back(c);
        least.insert(std::upper_bound(least.begin(), least.end(), c.worst), c.worst);
        if (least.size() > kept) least.pop_back();
    }
    std::vector<bool> taken(measured.size());
    std::vector<Candidate> best;
    const auto worst = [&](int i) { return measured[static_cast<std::size_t>(i)].worst; };
    const auto smaller = [&](int a, int b) {
        return smaller_parts(t, measured[static_cast<std::size_t>(a)].values, measured[static_cast<std::size_t>(b)].values);
    };
    while (best.size() < kept) {
        const int i = best_of(static_cast<int>(measured.size()), worst, smaller, taken);
        if (i < 0) break;
        taken[static_cast<std::size_t>(i)] = true;
        best.push_back(measured[static_cast<std::size_t>(i)]);
    }
    return best;
}

}  // namespace

bool within_bounds(const Target& t, const Values& v, Group g, double factor) {
    for (int i = 0; i < t.order; ++i)
        if (!within(in(v, g)[i], in(t.values, g)[i], factor)) return false;
    return true;
}

bool smaller_parts(const Target& t, const Values& a, const Values& b) {
    for (Group g : {capacitors_of(t.kind), other(capacitors_of(t.kind))})
        for (int i = 0; i < t.order; ++i)
            if (in(a, g)[i] != in(b, g)[i]) return in(a, g)[i] < in(b, g)[i];
    return false;
}

bool Ladder::holds(double v) const { return std::find(value, value + count, v) != value + count; }

Ladder ladder_around(double exact, Series series) {
    Ladder ladder;
    const int centre = step_at_or_below(nearest_in_series(static_cast<float>(exact), series), series);
    for (int step = centre - Ladder::steps; step <= centre + Ladder::steps; ++step) {
        const double v = series_step(series, step);
        if (within(v, exact, bound)) ladder.value[ladder.count++] = v;
    }
    return ladder;
}

// A three-pole section left without a combination is searched again, thoroughly.
std::vector<Candidate> best_candidates(const Target& t, Series capacitors, Series resistors) {
    std::vector<Candidate> all = candidates_of(t, capacitors, resistors, Search::near);
    if (all.empty() && t.order == 3) all = candidates_of(t, capacitors, resistors, Search::thorough);
    return kept_of(t, std::move(all));
}

}  // namespace quelvane::choosing
