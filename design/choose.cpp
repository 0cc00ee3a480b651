#include "design/choose.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "design/denominator.h"
#include "design/response.h"

namespace quelvane {

namespace {

constexpr int capacitor_steps = 5;  // capacitor values tried each way around the nearest
constexpr std::size_t evaluated_per_section = 96;
constexpr std::size_t kept_per_section = 32;
constexpr int most_sweeps = 16;
constexpr double bound = 3;  // every part within this factor of the exact one
// A solved resistor just beyond the bound may round to one within it.
constexpr double solved_bound = 2 * bound;
// 1e-9 dB as a ratio of powers, 10^(1e-10): deviations are compared as
// ratios, without a logarithm.
constexpr double tie = 1 + 2.302585092994046e-10;
constexpr double two_pi = 6.283185307179586;
constexpr int points = pass_band_points;
constexpr double unbounded = 1e300;

// An exact section, and what every candidate for it is measured against.
struct Target {
    Kind kind = Kind::lowpass;
    int order = 2;
    double w = 1;  // rad/s of the unit of x
    Values values;
    Denominator denominator;
    Shape shape;
    // The pass band's points in the order place_points gives them: x
    // squared and the exact |D(jx)|^2 there.
    double x2[points] = {};
    double power[points] = {};
    // A candidate's first-order deviation from its coefficients' relative
    // changes: the fractional changes of f0, Q and pole they make (rows),
    // each weighted by the most it moves ln |H|^2 in the pass band.
    double figure_change[3][3] = {};
    double weight[3] = {};
};

double power_at(const Denominator& d, double x2) {
    const double real = 1 - d.d[2] * x2, imaginary = d.d[1] - d.d[3] * x2;  // the latter over x
    return real * real + x2 * imaginary * imaginary;
}

// A high-pass section's gain far above the cutoff is one, so its numerator
// is d[order] x^order: the built section's gain beside the exact one's.
double gain_of(Kind kind, int order, const Denominator& d, const Denominator& exact) {
    if (kind == Kind::lowpass) return 1;
    const double g = d.d[order] / exact.d[order];
    return g * g;
}

// |H_built|^2 / |H_exact|^2 at every point.
void ratios_of(const Target& t, const Denominator& d, double ratios[points]) {
    const double gain = gain_of(t.kind, t.order, d, t.denominator);
    for (int k = 0; k < points; ++k) ratios[k] = gain * t.power[k] / power_at(d, t.x2[k]);
}

// The deviation as a power ratio of at least one, the largest either way;
// or unbounded as soon as it passes limit.
double worst_of(const double* ratios, double limit = unbounded) {
    double high = 1, low = 1;
    for (int k = 0; k < points; ++k) {
        high = std::max(high, ratios[k]), low = std::min(low, ratios[k]);
        if (k % 8 == 7 && (high > limit || low * limit < 1)) return unbounded;
    }
    return std::max(high, 1 / low);
}

double worst_of(const Target& t, const Denominator& d, double limit = unbounded) {
    const double gain = gain_of(t.kind, t.order, d, t.denominator);
    double high = 1, low = 1;
    for (int k = 0; k < points; ++k) {
        const double r = gain * t.power[k] / power_at(d, t.x2[k]);
        high = std::max(high, r), low = std::min(low, r);
        if (k % 8 == 7 && (high > limit || low * limit < 1)) return unbounded;
    }
    return std::max(high, 1 / low);
}

double db_of(double worst) { return 10 * std::log10(worst); }

// --- the exact section ---

double ratio(double a, double b) { return a / b - 1; }

void figure_changes(const Shape& moved, const Shape& from, double changes[3]) {
    changes[0] = ratio(moved.f0, from.f0);
    changes[1] = ratio(moved.q, from.q);
    changes[2] = from.pole > 0 ? ratio(moved.pole, from.pole) : 0;
}

// The figures' changes for a relative change h of each coefficient, what a
// relative change h of each figure does to the pass band, and how much that
// is at each point.
void first_order(Target& t, const double hz[points], double scale_hz, double sensitivity[points]) {
    constexpr double h = 1e-6;
    const int figures = t.order == 3 ? 3 : 2;
    for (int i = 0; i < t.order; ++i) {
        Denominator d = t.denominator;
        d.d[i + 1] *= 1 + h;
        Shape moved;
        double changes[3] = {};
        if (shape_of(d, t.order, t.shape.pole, moved)) figure_changes(moved, t.shape, changes);
        for (int f = 0; f < figures; ++f) t.figure_change[f][i] = changes[f] / h;
    }
    std::fill(sensitivity, sensitivity + points, 0.0);
    const Denominator base = denominator_of(t.shape, t.order);
    for (int f = 0; f < figures; ++f) {
        Shape moved = t.shape;
        (f == 0 ? moved.f0 : f == 1 ? moved.q : moved.pole) *= 1 + h;
        const Denominator d = denominator_of(moved, t.order);
        const double gain = gain_of(t.kind, t.order, d, base);
        for (int k = 0; k < points; ++k) {
            const double x = hz[k] / scale_hz;
            const double change = std::abs(gain * power_at(base, x * x) / power_at(d, x * x) - 1) / h;
            t.weight[f] = std::max(t.weight[f], change);
            sensitivity[k] += change;
        }
    }
}

bool target_of(const Section& s, const double hz[points], Target& t, double sensitivity[points]) {
    t.kind = s.kind;
    t.order = s.order;
    t.w = two_pi * s.scale_hz;
    t.values = values_of(s);
    for (int i = 0; i < s.order; ++i)
        for (double v : {t.values.series[i], t.values.element[i]})
            if (!(v > 0 && std::isfinite(v))) return false;
    t.denominator = denominator_of(t.kind, t.order, t.values, t.w);
    const double near_pole = s.order == 3 ? figures_of(s).pole_hz / s.scale_hz : 0;
    if (!shape_of(t.denominator, t.order, near_pole, t.shape)) return false;
    first_order(t, hz, s.scale_hz, sensitivity);
    return true;
}

// Every section takes the pass band's points in one order, so that their
// ratios multiply point by point: where any section is most sensitive (for
// its own sensitivity) first, so that measuring a candidate that cannot
// win stops early.
void place_points(std::vector<Target>& targets, const std::vector<double>& sensitivity, const double hz[points]) {
    double score[points] = {};
    for (std::size_t s = 0; s < targets.size(); ++s) {
        const double* mine = sensitivity.data() + s * points;
        const double most = *std::max_element(mine, mine + points);
        for (int k = 0; k < points; ++k) score[k] = std::max(score[k], most > 0 ? mine[k] / most : 0);
    }
    int order[points];
    for (int k = 0; k < points; ++k) order[k] = k;
    std::sort(order, order + points, [&](int a, int b) { return score[a] != score[b] ? score[a] > score[b] : a < b; });
    for (Target& t : targets)
        for (int k = 0; k < points; ++k) {
            const double x = hz[order[k]] / (t.w / two_pi);
            t.x2[k] = x * x;
            t.power[k] = power_at(t.denominator, t.x2[k]);
        }
}

double proxy_of(const Target& t, const Denominator& d) {
    double proxy = 0;
    for (int f = 0; f < 3; ++f) {
        double change = 0;
        for (int i = 0; i < t.order; ++i) change += t.figure_change[f][i] * ratio(d.d[i + 1], t.denominator.d[i + 1]);
        proxy += t.weight[f] * std::abs(change);
    }
    return proxy;
}

// --- parts and their order ---

// Resistor values tried each way around a solved one: one, but two for a
// low-pass two-pole section, whose Q hardly changes when its two resistors
// move apart along the curve of its exact f0.
int resistor_steps(const Target& t) { return t.order == 2 && t.kind == Kind::lowpass ? 2 : 1; }

Group capacitors_of(Kind kind) { return kind == Kind::lowpass ? Group::element : Group::series; }
Group other(Group g) { return g == Group::series ? Group::element : Group::series; }
double* in(Values& v, Group g) { return g == Group::series ? v.series : v.element; }
const double* in(const Values& v, Group g) { return g == Group::series ? v.series : v.element; }

bool within_bound(double value, double exact) { return value * bound >= exact && value <= exact * bound; }

bool within_bounds(const Target& t, const Values& v, Group g) {
    for (int i = 0; i < t.order; ++i)
        if (!within_bound(in(v, g)[i], in(t.values, g)[i])) return false;
    return true;
}

bool within_solved_bound(const Target& t, const Values& v, Group g) {
    for (int i = 0; i < t.order; ++i)
        if (!(in(v, g)[i] * solved_bound >= in(t.values, g)[i] && in(v, g)[i] <= in(t.values, g)[i] * solved_bound)) return false;
    return true;
}

// The parts listed by reference, the capacitors first, compared in order.
bool smaller_parts(const Target& t, const Values& a, const Values& b) {
    for (Group g : {capacitors_of(t.kind), other(capacitors_of(t.kind))})
        for (int i = 0; i < t.order; ++i)
            if (in(a, g)[i] != in(b, g)[i]) return in(a, g)[i] < in(b, g)[i];
    return false;
}

// The values tried at one place.
struct Ladder {
    double value[2 * capacitor_steps + 1] = {};
    int count = 0;

    bool holds(double v) const { return std::find(value, value + count, v) != value + count; }
};

// A few steps each way around the nearest to the exact value, within the bound.
Ladder ladder_around(double exact, Series series) {
    Ladder ladder;
    const int centre = step_at_or_below(nearest_in_series(static_cast<float>(exact), series), series);
    for (int step = centre - capacitor_steps; step <= centre + capacitor_steps; ++step) {
        const double v = series_step(series, step);
        if (within_bound(v, exact)) ladder.value[ladder.count++] = v;
    }
    return ladder;
}

// Calls visit with every combination of one value from each ladder, the
// first place changing slowest, and whether only the last place changed
// since the one before.
template <class Visit>
void each_combination(const Ladder* ladders, int places, Visit visit) {
    int at[3] = {};
    for (int i = 0; i < places; ++i)
        if (ladders[i].count == 0) return;
    bool last_only = false;
    for (;;) {
        double values[3] = {};
        for (int i = 0; i < places; ++i) values[i] = ladders[i].value[at[i]];
        visit(values, last_only);
        int i = places - 1;
        while (i >= 0 && ++at[i] == ladders[i].count) at[i--] = 0;
        if (i < 0) return;
        last_only = i == places - 1;
    }
}

// A stretch of a series, stored once, to round to without converting
// decimal values again and again.
class Rungs {
public:
    Rungs(Series series, double lowest, double highest) {
        const int first = step_at_or_below(lowest, series) - 3, last = step_at_or_below(highest, series) + 3;
        for (int step = first; step <= last; ++step) values_.push_back(series_step(series, step));
    }

    // The values within steps each way of v (v itself counting as one when
    // it is in the series).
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

// --- both series: candidates for one section ---

struct Candidate {
    Values values;
    double proxy = 0;  // a first-order estimate of its deviation
    double worst = unbounded;  // its deviation as a power ratio
};

// Swapping a two-pole section's series pair leaves its response as it is;
// of the two, the one with the smaller first part is kept.
bool swapped_twin(const Target& t, const double* series) { return t.order == 2 && series[0] > series[1]; }

void add_rounded(const Target& t, const Rungs& rungs, const Values& solved, std::vector<Candidate>& out) {
    const Group g = other(capacitors_of(t.kind));
    Ladder ladders[3];
    for (int i = 0; i < t.order; ++i) ladders[i] = rungs.around(in(solved, g)[i], resistor_steps(t));
    each_combination(ladders, t.order, [&](const double* resistors, bool) {
        Values v = solved;
        std::copy(resistors, resistors + t.order, in(v, g));
        if (!within_bounds(t, v, g) || (g == Group::series && swapped_twin(t, v.series))) return;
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

std::vector<Candidate> candidates_of(const Target& t, Series capacitors, Series resistors) {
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
        follows = follows && last_only && t.order == 3;
        if (g == Group::series && swapped_twin(t, caps) && ladders[0].holds(caps[1]) && ladders[1].holds(caps[0])) return;
        Values v = follows ? previous : t.values;
        std::copy(caps, caps + t.order, in(v, g));
        const bool solved = solve_group(t.kind, t.order, other(g), t.denominator, t.w, solved_bound, v);
        follows = solved && within_solved_bound(t, v, other(g));
        if (follows) {
            previous = v;
            add_rounded(t, rungs, v, out);
        } else if (!solved && equal_resistors(t, v)) {
            add_rounded(t, rungs, v, out);
        }
    });
    return out;
}

// The index of the least deviation, a tie going to the smaller parts.
template <class Worst, class Less>
int best_of(int count, Worst worst, Less smaller, const std::vector<bool>& taken) {
    const auto open = [&](int i) { return !taken[static_cast<std::size_t>(i)] && worst(i) < unbounded; };
    double least = 0;
    int best = -1;
    for (int i = 0; i < count; ++i)
        if (open(i) && (best < 0 || worst(i) < least)) least = worst(i), best = i;
    for (int i = 0; i < count; ++i)
        if (open(i) && worst(i) <= least * tie && smaller(i, best)) best = i;
    return best;
}

// The candidates least off to first order are measured, the likeliest
// first, each only as far as it can still be among the kept; the best of
// them are kept, best first.
std::vector<Candidate> kept_of(const Target& t, std::vector<Candidate> all) {
    std::vector<int> order(all.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    const auto by_proxy = [&](int a, int b) {
        const double pa = all[static_cast<std::size_t>(a)].proxy, pb = all[static_cast<std::size_t>(b)].proxy;
        return pa != pb ? pa < pb : a < b;
    };
    const std::size_t pool = std::min(order.size(), evaluated_per_section);
    std::nth_element(order.begin(), order.begin() + static_cast<long>(pool) - (pool > 0 ? 1 : 0), order.end(), by_proxy);
    std::sort(order.begin(), order.begin() + static_cast<long>(pool), by_proxy);
    std::vector<double> best;  // the least deviations so far, ascending
    for (std::size_t i = 0; i < pool; ++i) {
        Candidate& c = all[static_cast<std::size_t>(order[i])];
        const double limit = best.size() < kept_per_section ? unbounded : best.back() * tie;
        c.worst = worst_of(t, denominator_of(t.kind, t.order, c.values, t.w), limit);
        if (c.worst == unbounded) continue;
        best.insert(std::upper_bound(best.begin(), best.end(), c.worst), c.worst);
        if (best.size() > kept_per_section) best.pop_back();
    }
    std::vector<Candidate> measured;
    for (std::size_t i = 0; i < pool; ++i) measured.push_back(all[static_cast<std::size_t>(order[i])]);
    const int count = static_cast<int>(measured.size());
    std::vector<bool> taken(measured.size());
    std::vector<Candidate> kept;
    const auto worst = [&](int i) { return measured[static_cast<std::size_t>(i)].worst; };
    const auto smaller = [&](int a, int b) {
        return smaller_parts(t, measured[static_cast<std::size_t>(a)].values, measured[static_cast<std::size_t>(b)].values);
    };
    while (kept.size() < kept_per_section) {
        const int i = best_of(count, worst, smaller, taken);
        if (i < 0) break;
        taken[static_cast<std::size_t>(i)] = true;
        kept.push_back(measured[static_cast<std::size_t>(i)]);
    }
    return kept;
}

// --- both series: the sections together ---

struct Kept {
    std::vector<Candidate> candidates;
    std::vector<double> ratios;  // points of them for each candidate, in its order

    const double* ratios_of(int i) const { return ratios.data() + static_cast<std::size_t>(i) * points; }
};

Kept kept_for(const Target& t, Series capacitors, Series resistors) {
    Kept k;
    k.candidates = kept_of(t, candidates_of(t, capacitors, resistors));
    k.ratios.resize(k.candidates.size() * points);
    for (std::size_t j = 0; j < k.candidates.size(); ++j)
        ratios_of(t, denominator_of(t.kind, t.order, k.candidates[j].values, t.w), k.ratios.data() + j * points);
    return k;
}

// The whole filter's deviation with one section's ratios r and the
// others' product; unbounded as soon as it passes limit.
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
    const int count = static_cast<int>(mine.candidates.size());
    std::vector<double> worst(mine.candidates.size());
    double least = worst[static_cast<std::size_t>(current)] = worst_with(others, mine.ratios_of(current), unbounded);
    for (int j = 0; j < count; ++j) {
        if (j == current) continue;
        worst[static_cast<std::size_t>(j)] = worst_with(others, mine.ratios_of(j), least * tie);
        least = std::min(least, worst[static_cast<std::size_t>(j)]);
    }
    return best_of(
        count, [&](int j) { return worst[static_cast<std::size_t>(j)]; },
        [&](int a, int b) {
            return smaller_parts(t, mine.candidates[static_cast<std::size_t>(a)].values, mine.candidates[static_cast<std::size_t>(b)].values);
        },
        std::vector<bool>(mine.candidates.size()));
}

// Each section starts from its own best; then each in turn takes the
// candidate that, with the others held, makes the whole filter best, until
// a sweep changes nothing.
void choose_together(const Target* targets, const Kept* kept, int count, int chosen[most_sections]) {
    for (int s = 0; s < count; ++s) chosen[s] = 0;
    double others[points];
    for (int sweep = 0; sweep < most_sweeps; ++sweep) {
        bool changed = false;
        for (int s = 0; s < count; ++s) {
            std::fill(others, others + points, 1.0);
            for (int o = 0; o < count; ++o)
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
// the first that leaves a solution within the bound.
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
    for (Tried& c : tried)
        if (solve_group(t.kind, t.order, other(given), t.denominator, t.w, bound, c.values)) {
            out = c.values;
            return true;
        }
    return false;
}

// --- what comes out ---

ChosenSection figures_of_choice(const Target& t, const Values& v) {
    const Denominator d = denominator_of(t.kind, t.order, v, t.w);
    ChosenSection c;
    c.pass_band_db = db_of(worst_of(t, d));
    Shape shape;
    if (shape_of(d, t.order, t.shape.pole, shape)) {
        double changes[3];
        figure_changes(shape, t.shape, changes);
        c.f0_change = changes[0];
        c.q_change = changes[1];
        c.pole_change = changes[2];
    }
    return c;
}

// The whole filter's deviation: the sections' ratios multiplied at every point.
double whole_db(const std::vector<Target>& targets, const Values* values) {
    double whole[points], ratios[points];
    std::fill(whole, whole + points, 1.0);
    for (std::size_t s = 0; s < targets.size(); ++s) {
        const Target& t = targets[s];
        ratios_of(t, denominator_of(t.kind, t.order, values[s], t.w), ratios);
        for (int k = 0; k < points; ++k) whole[k] *= ratios[k];
    }
    return db_of(worst_of(whole));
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
    const int count = std::min(exact.count, most_sections);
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
            kept.push_back(kept_for(targets[static_cast<std::size_t>(s)], capacitors, resistors));
            if (kept.back().candidates.empty()) return failed(exact, s);
        }
        int chosen[most_sections];
        choose_together(targets.data(), kept.data(), count, chosen);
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
    for (int s = 0; s < count; ++s) {
        result.built.sections[s] = with_values(exact.sections[s], values[s]);
        result.sections[s] = figures_of_choice(targets[static_cast<std::size_t>(s)], values[s]);
    }
    result.pass_band_db = whole_db(targets, values);
    return result;
}

}  // namespace quelvane
