#include "parts/choose_candidates.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "parts/choose_opamp.h"

namespace quelvane::choosing {

namespace {

constexpr std::size_t evaluated = 48;  // combinations measured a section, by their first-order estimate
constexpr std::size_t kept = 24;
// With a real op-amp, fewer: the sections are chosen together with the
// loading between them, which costs more a candidate.
constexpr std::size_t kept_with_opamp = 16;
// A solved resistor just beyond the bound may round to one within it (two
// steps of E24 are 1.21).
constexpr double solved_bound = 1.25 * bound;

// Two or three values, copied inline (std::copy calls memmove for them).
void put(const double* from, int count, double* to) {
    for (int i = 0; i < count; ++i) to[i] = from[i];
}

// Resistor values tried each way around a solved one: one, but two for a
// low-pass two-pole section, whose Q hardly changes when its two resistors
// move apart along the curve of its exact f0.
int resistor_steps(const Target& t) { return t.order == 2 && t.kind == Kind::lowpass ? 2 : 1; }

// A stretch of a series, stored once, to round to without converting
// decimal values again and again: from a few steps below lowest to a few
// above highest, so that a value beyond it finds only values beyond it.
class Rungs {
public:
    Rungs(Series series, double lowest, double highest) {
        const int first = step_at_or_below(lowest, series) - 3, last = step_at_or_below(highest, series) + 3;
        for (int step = first; step <= last; ++step) values_.push_back(series_step(series, step));
    }

    // The values within steps each way of v, v itself counting as one when
    // it is in the series.
    Ladder around(double v, int steps) const {
        // By index, so that no iterator is formed beyond the stretch.
        const auto size = static_cast<std::ptrdiff_t>(values_.size());
        const std::ptrdiff_t above = std::upper_bound(values_.begin(), values_.end(), v) - values_.begin();
        const std::ptrdiff_t at = above - (above > 0 && values_[static_cast<std::size_t>(above - 1)] == v ? 1 : 0);
        Ladder ladder;
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, above - steps), to = std::min(size, at + steps);
        for (std::ptrdiff_t i = from; i < to; ++i) ladder.value[ladder.count++] = values_[static_cast<std::size_t>(i)];
        return ladder;
    }

private:
    std::vector<double> values_;
};

// The combinations least off to first order, as many as are measured: a
// heap with the worst of them on top, a tie going to the one made first.
class Pool {
public:
    void offer(const Candidate& c) {
        const Entry e{c, made_++};
        if (heap_.size() < evaluated) {
            heap_.push_back(e);
            std::push_heap(heap_.begin(), heap_.end(), before);
        } else if (before(e, heap_.front())) {
            std::pop_heap(heap_.begin(), heap_.end(), before);
            heap_.back() = e;
            std::push_heap(heap_.begin(), heap_.end(), before);
        }
    }

    // Whether a candidate with this estimate would be kept now.
    bool takes(double proxy) const { return proxy <= least_taken(); }
    double least_taken() const { return heap_.size() < evaluated ? unbounded : heap_.front().candidate.proxy; }

    bool empty() const { return heap_.empty(); }

    // The likeliest first.
    std::vector<Candidate> in_order() {
        std::sort_heap(heap_.begin(), heap_.end(), before);
        std::vector<Candidate> out;
        for (const Entry& e : heap_) out.push_back(e.candidate);
        return out;
    }

private:
    struct Entry {
        Candidate candidate;
        long made;
    };
    static bool before(const Entry& a, const Entry& b) {
        return a.candidate.proxy != b.candidate.proxy ? a.candidate.proxy < b.candidate.proxy : a.made < b.made;
    }
    std::vector<Entry> heap_;
    long made_ = 0;
};

// Swapping a two-pole section's series pair leaves its response as it is,
// and a tie goes to the smaller first part: of two such combinations, both
// tried, the other one is left out.
bool swapped_twin(const Target& t, const double* series, const Ladder* ladders) {
    return t.order == 2 && series[0] > series[1] && ladders[0].holds(series[1]) && ladders[1].holds(series[0]) &&
           within(series[1], t.values.series[0], bound) && within(series[0], t.values.series[1], bound);
}

// The solved resistors' neighbours in their series, each within the bound
// at its place, ranked against the denominator they were solved for.
// Returns the least estimate among them; with out null, only that.
double add_rounded(const Target& t, const Rungs& rungs, const Values& solved, const Denominator& wanted, Pool* out) {
    const Group g = other(capacitors_of(t.kind));
    Ladder ladders[3];
    for (int i = 0; i < t.order; ++i) {
        const Ladder around = rungs.around(in(solved, g)[i], resistor_steps(t));
        for (int j = 0; j < around.count; ++j)
            if (within(around.value[j], in(t.values, g)[i], bound)) ladders[i].value[ladders[i].count++] = around.value[j];
    }
    Values v = solved;
    double least = unbounded, inverse[4] = {};
    for (int i = 1; i <= t.order; ++i) inverse[i] = 1 / wanted.d[i];
    each_combination(ladders, t.order, [&](const double* resistors, bool) {
        put(resistors, t.order, in(v, g));
        if (g == Group::series && swapped_twin(t, v.series, ladders)) return;
        const double proxy = proxy_with(t, denominator_of(t.kind, t.order, v, t.w), inverse);
        least = std::min(least, proxy);
        if (out != nullptr && out->takes(proxy)) out->offer({v, proxy});
    });
    return least;
}

// Around compensated parts: a combination whose rounded parts are all
// further from the target's denominator than the pool takes, by more than
// twice the most the op-amp has moved a combination's wanted one from it,
// is left out before its other parts are solved again (by the triangle
// inequality of the estimate, they cannot be taken; twice, for a solve that
// moves the ladder of rounded parts by a step).
struct Compensating {
    double most_moved = 0;

    bool hopeless(const Target& t, const Rungs& rungs, const Values& solved, const Pool& pool) const {
        const double taken = pool.least_taken();
        return taken < unbounded && add_rounded(t, rungs, solved, t.denominator, nullptr) > taken + 2 * most_moved;
    }

    void add(const Target& t, const Rungs& rungs, Group g, Search search, Values v, Pool& out) {
        Denominator wanted = t.denominator;
        compensated(t, g, search, 1, v, wanted);
        most_moved = std::max(most_moved, proxy_of(t, wanted, t.denominator));
        if (within_bounds(t, v, g, solved_bound)) add_rounded(t, rungs, v, wanted, &out);
    }
};


// Where a low-pass two-pole section's capacitors leave no real pair of
// resistors (C1 < 4 Q^2 C2), equal ones keep its f0 and come nearest to its Q.
bool equal_resistors(const Target& t, Values& v) {
    if (t.order != 2 || t.kind != Kind::lowpass) return false;
    v.series[0] = v.series[1] = 1;
    const double r = std::sqrt(t.denominator.d[2] / denominator_of(t.kind, 2, v, t.w).d[2]);
    v.series[0] = v.series[1] = r;
    return within_bounds(t, v, Group::series);
}

// Every coefficient d[k] is a sum of positive terms, each with k of the
// parts solved for: with those each within a factor f of the exact ones
// (which v holds), d[k] stays within f^k of what v gives. Where the exact
// coefficients lie beyond that, no solution lies within f.
bool reachable(const Target& t, const Values& v, double f) {
    const Denominator d = denominator_of(t.kind, t.order, v, t.w);
    double power = 1;
    for (int k = 1; k <= t.order; ++k) {
        power *= f;
        if (!within(t.denominator.d[k], d.d[k], power)) return false;
    }
    return true;
}

Pool candidates_of(const Target& t, Series capacitors, Series resistors, Search search) {
    const Group g = capacitors_of(t.kind);
    Ladder ladders[3];
    double lowest = unbounded, highest = 0;
    for (int i = 0; i < t.order; ++i) {
        ladders[i] = ladder_around(in(t.values, g)[i], capacitors);
        lowest = std::min(lowest, in(t.values, other(g))[i] / bound);
        highest = std::max(highest, in(t.values, other(g))[i] * bound);
    }
    const Rungs rungs(resistors, lowest, highest);
    Pool out;
    // Along a row of combinations (the last capacitor changing) each
    // three-pole solution starts from the one before it, which is near.
    Values previous = t.values;
    bool follows = false;
    Compensating compensating;
    each_combination(ladders, t.order, [&](const double* caps, bool last_only) {
        follows = follows && last_only && t.order == 3 && search == Search::near;
        if (g == Group::series && swapped_twin(t, caps, ladders)) return;
        Values v = t.values;
        put(caps, t.order, in(v, g));
        if (t.order == 3 && !reachable(t, v, solved_bound)) {
            follows = false;
            return;
        }
        if (follows) put(in(previous, other(g)), t.order, in(v, other(g)));
        const bool solved = solve_group(t.kind, t.order, other(g), t.denominator, t.w, solved_bound, search, v);
        follows = solved && within_bounds(t, v, other(g), solved_bound);
        if (follows) {
            previous = v;
            if (!t.compensating) {
                add_rounded(t, rungs, v, t.denominator, &out);
            } else if (!compensating.hopeless(t, rungs, v, out)) {
                compensating.add(t, rungs, other(g), search, v, out);
            }
        } else if (!solved && equal_resistors(t, v)) {
            add_rounded(t, rungs, v, t.denominator, &out);
        }
    });
    return out;
}

// The pool is measured, the likeliest first, each only as far as it can
// still be among the kept; the best of them are kept, best first.
Kept kept_of(const Target& t, Pool pool) {
    const std::size_t kept = t.opamp.ideal() ? choosing::kept : kept_with_opamp;
    const std::vector<Candidate> ordered = pool.in_order();
    std::vector<Candidate> measured;
    Kept best;
    // Left unset until written: zeroing them costs as much as working them out.
    best.ratios.reset(new double[ordered.size() * points]);
    std::vector<double> least;  // the least deviations so far, ascending
    for (Candidate c : ordered) {
        const double limit = least.size() < kept ? unbounded : least.back() * tie;
        c.worst = choosing::measured(t, c.values, best.ratios.get() + measured.size() * points, limit);
        if (c.worst == unbounded) continue;
        measured.push_back(c);
        least.insert(std::upper_bound(least.begin(), least.end(), c.worst), c.worst);
        if (least.size() > kept) least.pop_back();
    }
    std::vector<bool> taken(measured.size());
    const auto worst = [&](int i) { return measured[static_cast<std::size_t>(i)].worst; };
    const auto smaller = [&](int a, int b) {
        return smaller_parts(t, measured[static_cast<std::size_t>(a)].values, measured[static_cast<std::size_t>(b)].values);
    };
    while (best.candidates.size() < kept) {
        const int i = best_of(static_cast<int>(measured.size()), worst, smaller, taken);
        if (i < 0) break;
        taken[static_cast<std::size_t>(i)] = true;
        best.candidates.push_back(measured[static_cast<std::size_t>(i)]);
        best.rows.push_back(static_cast<std::size_t>(i) * points);
    }
    if (t.opamp.ideal()) {
        best.slopes.reserve(best.candidates.size() * 2 * points);
        for (const Candidate& c : best.candidates) add_slopes(t, c.values, best.slopes);
        return best;
    }
    best.before_points = t.before_points, best.after_points = t.after_points;
    best.outputs.resize(best.candidates.size() * t.after_points.size());
    best.inputs.resize(best.candidates.size() * t.before_points.size());
    for (std::size_t i = 0; i < best.candidates.size(); ++i)
        ports_at(t.kind, t.order, best.candidates[i].values, t.w, t.terms, t.x, t.x2, t.after_points,
                 best.outputs.data() + i * t.after_points.size(), t.before_points,
                 best.inputs.data() + i * t.before_points.size());
    return best;
}

}  // namespace

bool compensated(const Target& t, Group g, Search search, int times, Values& v, Denominator& wanted) {
    Values solved = v;
    Denominator d = wanted;
    for (int i = 0; i < times; ++i) {
        Shape ideal, with_opamp;
        if (!shape_of(denominator_of(t.kind, t.order, solved, t.w), t.order, t.exact_shape.pole, ideal) ||
            !shape_with_opamp(t.kind, t.order, solved, t.w, t.terms, ideal, with_opamp))
            return false;
        Shape moved = t.exact_shape;
        moved.f0 *= ideal.f0 / with_opamp.f0;
        moved.q *= ideal.q / with_opamp.q;
        if (t.order == 3) moved.pole *= ideal.pole / with_opamp.pole;
        d = denominator_of(moved, t.order);
        if (!solve_group(t.kind, t.order, g, d, t.w, solved_bound, search, solved)) return false;
    }
    v = solved, wanted = d;
    return true;
}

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

void add_slopes(const Target& t, const Values& v, std::vector<double>& out) {
    const OnAxis term(gbw_term(t.kind, t.order, v, t.w)), d(opamp_transfer(t.kind, t.order, v, t.w, OpAmpTerms{}).denominator);
    const std::size_t at = out.size();
    out.resize(at + 2 * points);
    for (int k = 0; k < points; ++k) {
        const Slopes s = slopes_at(term, d, t.x2[k]);
        out[at + static_cast<std::size_t>(k)] = s.gain, out[at + points + static_cast<std::size_t>(k)] = s.gbw;
    }
}

// A three-pole section left without a combination is searched again, thoroughly.
Kept best_candidates(const Target& t, Series capacitors, Series resistors) {
    Pool pool = candidates_of(t, capacitors, resistors, Search::near);
    if (pool.empty() && t.order == 3) pool = candidates_of(t, capacitors, resistors, Search::thorough);
    return kept_of(t, std::move(pool));
}

}  // namespace quelvane::choosing
