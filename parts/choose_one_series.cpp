#include "parts/choose_one_series.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/elementary.h"
#include "parts/compensate_solve.h"

namespace quelvane::choosing {

namespace {

// Around compensated parts, the other kind solved so that with the op-amp
// each section has the shape the compensated one has: each solve moves what
// the op-amp does to the parts less than the one before.
constexpr int exact_compensations = 4;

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

}  // namespace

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

}  // namespace quelvane::choosing
