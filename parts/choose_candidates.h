// One section's candidates for the parts chooser: capacitors from their
// series around the exact ones, resistors solved for the exact denominator
// and rounded to theirs, the best few dozen kept; and the order parts are
// compared in when deviations tie.
#pragma once

#include <memory>
#include <vector>

#include "parts/choose_target.h"
#include "parts/series.h"

namespace quelvane::choosing {

constexpr double bound = 3;  // every part within this factor of the exact one

inline Group capacitors_of(Kind kind) { return kind == Kind::lowpass ? Group::computed : Group::series; }
inline Group other(Group g) { return g == Group::series ? Group::computed : Group::series; }
inline double* in(Values& v, Group g) { return g == Group::series ? v.series : v.computed; }
inline const double* in(const Values& v, Group g) { return g == Group::series ? v.series : v.computed; }

inline bool within(double value, double exact, double factor) { return value * factor >= exact && value <= exact * factor; }

// Whether the parts of group are each within factor of the target's.
bool within_bounds(const Target& target, const Values& values, Group group, double factor = bound);

// The parts listed by reference, the capacitors first, compared in order.
bool smaller_parts(const Target& target, const Values& a, const Values& b);

// The series values tried at one place.
struct Ladder {
    static constexpr int steps = 5;  // capacitor values each way around the nearest
    double value[2 * steps + 1] = {};
    int count = 0;

    bool holds(double v) const;
};

// steps values each way around the nearest to exact, within the bound.
Ladder ladder_around(double exact, Series series);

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

// The index of the least of count deviations, a tie going to the smaller
// parts; -1 when every one is taken or unbounded.
template <class Worst, class Smaller>
int best_of(int count, Worst worst, Smaller smaller, const std::vector<bool>& taken) {
    const auto open = [&](int i) { return !taken[static_cast<std::size_t>(i)] && worst(i) < unbounded; };
    double least = 0;
    int best = -1;
    for (int i = 0; i < count; ++i)
        if (open(i) && (best < 0 || worst(i) < least)) least = worst(i), best = i;
    for (int i = 0; i < count; ++i)
        if (open(i) && worst(i) <= least * tie && smaller(i, best)) best = i;
    return best;
}

struct Candidate {
    Values values;
    double proxy = 0;          // a first-order estimate of its deviation
    double worst = unbounded;  // its deviation as a power ratio
};

// A section's best few dozen combinations by their own deviation, best
// first, with their ratios; none when no combination lies within the bounds.
// Measured with an ideal op-amp, each also with how fast an op-amp's 1 / A0
// and a finite GBW would move its ln |H|^2 at each point: d / d(1 / A0) at
// every point, then d / d eta (eta = scale_hz / GBW) at every point.
struct Kept {
    std::vector<Candidate> candidates;
    std::vector<std::size_t> rows;  // where each candidate's ratios start in ratios
    std::unique_ptr<double[]> ratios;  // left unset where no candidate's are
    std::vector<double> slopes;  // 2 points a candidate, in order; empty with a real op-amp
    // With a real op-amp, each candidate's output impedance at the points
    // of the junction after it and its input admittance at those of the one
    // before it (the target's before_points and after_points), for the
    // loading of the sections beside it.
    std::vector<int> before_points, after_points;
    std::vector<Complex> outputs, inputs;

    const double* ratios_of(int i) const { return ratios.get() + rows[static_cast<std::size_t>(i)]; }
    const double* slopes_of(int i) const { return slopes.data() + static_cast<std::size_t>(i) * 2 * points; }
    const Complex* output_of(int i) const { return outputs.data() + static_cast<std::size_t>(i) * after_points.size(); }
    const Complex* input_of(int i) const { return inputs.data() + static_cast<std::size_t>(i) * before_points.size(); }
};

Kept best_candidates(const Target& target, Series capacitors, Series resistors);

// Around compensated parts: the parts of group g solved again, times
// times, so that with the op-amp the section has the shape the compensated
// one has (the shape wanted of its denominator moved by what the op-amp
// does to these parts). The candidates take it once: a second solve for
// what the first one changed moves no choice of the acceptance set. wanted
// is left as the denominator last solved for; false, values as they were,
// where there is none.
bool compensated(const Target& target, Group g, Search search, int times, Values& values, Denominator& wanted);

// Appends the slopes of a section with values, as Kept holds them.
void add_slopes(const Target& target, const Values& values, std::vector<double>& out);

}  // namespace quelvane::choosing
