#include "parts/choose_together.h"

#include <algorithm>
#include <cmath>

namespace quelvane::choosing {

namespace {

constexpr int most_sweeps = 16;
// ln of 0.1 dB as a power ratio, and the 1 / A0 of gbw_for_passband's
// op-amp when none is given (100 dB).
constexpr double passband_log = 0.023025850929940457;
constexpr double default_inverse_gain = 1e-5;

// The whole filter's deviation with one section's ratios r and the others'
// product; unbounded as soon as it passes limit.
double worst_with(const double* others, const double* r, double limit) {
    double high = 1, low = 1;
    for (int k = 0; k < points; ++k) {
        const double whole = others[k] * r[k];
        high = std::max(high, whole), low = std::min(low, whole);
        if (k % 8 == 7 && (high > limit || low * limit < 1)) return unbounded;
    }
    if (high > limit || low * limit < 1) return unbounded;
    return std::max(high, 1 / low);
}

// What turns one section's ratios into the whole filter's at each point:
// the correction, every other section's ratios and, with a real op-amp, the
// loading at every junction but the two beside it. but is kept.size() for
// none: the whole filter's.
void others_of(const std::vector<Kept>& kept, const int chosen[], std::size_t but, const double* correction,
               double others[points]) {
    for (int k = 0; k < points; ++k) others[k] = correction != nullptr ? correction[k] : 1.0;
    for (std::size_t o = 0; o < kept.size(); ++o)
        if (o != but)
            for (int k = 0; k < points; ++k) others[k] *= kept[o].ratios_of(chosen[o])[k];
    for (std::size_t j = 0; j + 1 < kept.size(); ++j) {
        if (j == but || j + 1 == but) continue;
        const std::vector<int>& at = kept[j].after_points;
        const Complex *z = kept[j].output_of(chosen[j]), *y = kept[j + 1].input_of(chosen[j + 1]);
        for (std::size_t m = 0; m < at.size(); ++m) others[at[m]] /= loaded(z[m], y[m]);
    }
}

// The ports beside a section: the output of the one before it and the
// input of the one after it, as chosen; null where there is none.
struct Beside {
    const Complex *before = nullptr, *after = nullptr;
};

Beside beside(const std::vector<Kept>& kept, const int chosen[], std::size_t s) {
    Beside b;
    if (s > 0) b.before = kept[s - 1].output_of(chosen[s - 1]);
    if (s + 1 < kept.size()) b.after = kept[s + 1].input_of(chosen[s + 1]);
    return b;
}

// The whole filter's deviation with one candidate of a section (its ratios,
// and the loading at its two junctions) and the others'; unbounded as soon
// as it passes limit.
double worst_with(const double* others, const Kept& mine, int i, const Beside& b, double limit) {
    if (mine.before_points.empty() && mine.after_points.empty()) return worst_with(others, mine.ratios_of(i), limit);
    double r[points];
    std::copy(mine.ratios_of(i), mine.ratios_of(i) + points, r);
    const Complex *in = mine.input_of(i), *out = mine.output_of(i);
    for (std::size_t m = 0; b.before != nullptr && m < mine.before_points.size(); ++m)
        r[mine.before_points[m]] /= loaded(b.before[m], in[m]);
    for (std::size_t m = 0; b.after != nullptr && m < mine.after_points.size(); ++m)
        r[mine.after_points[m]] /= loaded(out[m], b.after[m]);
    return worst_with(others, r, limit);
}

// The candidate of a section that, with the others held, makes the whole
// pass band best. The one it has is measured first: what it gives bounds
// the rest.
int best_with_others(const Target& t, const Kept& mine, const double* others, const Beside& b, int current) {
    const std::vector<Candidate>& c = mine.candidates;
    std::vector<double> worst(c.size());
    const auto measure = [&](int j, double limit) { return worst_with(others, mine, j, b, limit); };
    double least = worst[static_cast<std::size_t>(current)] = measure(current, unbounded);
    for (std::size_t j = 0; j < c.size(); ++j) {
        if (static_cast<int>(j) == current) continue;
        worst[j] = measure(static_cast<int>(j), least * tie);
        least = std::min(least, worst[j]);
    }
    return best_of(
        static_cast<int>(c.size()), [&](int j) { return worst[static_cast<std::size_t>(j)]; },
        [&](int a, int b) { return smaller_parts(t, c[static_cast<std::size_t>(a)].values, c[static_cast<std::size_t>(b)].values); },
        std::vector<bool>(c.size()));
}

// The GBW over scale_hz a whole filter needs, to first order, from its
// summed slopes (2 points each): at each point 1 / A0 takes its share of
// the 0.1 dB, and the GBW must keep the rest.
double needed(const double* summed) {
    double most = 0;
    for (int k = 0; k < points; ++k) {
        const double gbw = summed[points + k];
        const double left = passband_log - (gbw < 0 ? -1 : 1) * default_inverse_gain * summed[k];
        if (left <= 0) return unbounded;
        most = std::max(most, std::abs(gbw) / left);
    }
    return most;
}

// What a choice asks of the op-amp, from its summed slopes: the GBW it
// needs where one will do; where none will (1 / A0 alone takes the 0.1 dB),
// how far it departs with an op-amp of the reference GBW, which is smooth
// where the GBW needed is not.
struct Demand {
    double need = unbounded, departs = 0;

    bool operator<(const Demand& other) const {
        return need != other.need ? need < other.need : need == unbounded && departs < other.departs;
    }
};

Demand demand_of(const double* others, const double* mine, double reference) {
    double summed[2 * points];
    for (int k = 0; k < 2 * points; ++k) summed[k] = others[k] + mine[k];
    Demand d;
    d.need = needed(summed);
    if (d.need < unbounded) return d;
    for (int k = 0; k < points; ++k)
        d.departs = std::max(d.departs, std::abs(default_inverse_gain * summed[k] + summed[points + k] / reference));
    return d;
}

// The candidate of a section that, with the others held, keeps the whole
// filter within allowance and asks the least of the op-amp; a tie goes to
// the one held.
int least_gbw_with_others(const Kept& mine, const double* others, const double* other_slopes, double allowance,
                          double reference, int current) {
    int best = current;
    Demand least = demand_of(other_slopes, mine.slopes_of(current), reference);
    for (std::size_t j = 0; j < mine.candidates.size(); ++j) {
        const int i = static_cast<int>(j);
        if (i == current || worst_with(others, mine.ratios_of(i), allowance) == unbounded) continue;
        const Demand d = demand_of(other_slopes, mine.slopes_of(i), reference);
        if (d < least) least = d, best = i;
    }
    return best;
}

void sum_slopes(const std::vector<Kept>& kept, const int chosen[], std::size_t but, double summed[2 * points]) {
    std::fill(summed, summed + 2 * points, 0.0);
    for (std::size_t o = 0; o < kept.size(); ++o)
        if (o != but)
            for (int k = 0; k < 2 * points; ++k) summed[k] += kept[o].slopes_of(chosen[o])[k];
}

}  // namespace

void choose_together(const std::vector<Target>& targets, const std::vector<Kept>& kept, const double* correction,
                     int chosen[most_sections]) {
    double others[points];
    for (int sweep = 0; sweep < most_sweeps; ++sweep) {
        bool changed = false;
        for (std::size_t s = 0; s < targets.size(); ++s) {
            others_of(kept, chosen, s, correction, others);
            const int best = best_with_others(targets[s], kept[s], others, beside(kept, chosen, s), chosen[s]);
            if (best != chosen[s]) chosen[s] = best, changed = true;
        }
        if (!changed) break;
    }
}

double deviation_of(const std::vector<Kept>& kept, const int chosen[most_sections], const double* correction) {
    double whole[points], ones[points];
    others_of(kept, chosen, kept.size(), correction, whole);
    std::fill(ones, ones + points, 1.0);
    return worst_with(whole, ones, unbounded);
}

void whole_ratios(const std::vector<Kept>& kept, const int chosen[most_sections], double out[points]) {
    others_of(kept, chosen, kept.size(), nullptr, out);
}

void prefer_less_gbw(const std::vector<Kept>& kept, double allowance, double reference, int chosen[most_sections]) {
    double others[points], slopes[2 * points];
    for (int sweep = 0; sweep < most_sweeps; ++sweep) {
        bool changed = false;
        for (std::size_t s = 0; s < kept.size(); ++s) {
            others_of(kept, chosen, s, nullptr, others);
            sum_slopes(kept, chosen, s, slopes);
            const int best = least_gbw_with_others(kept[s], others, slopes, allowance, reference, chosen[s]);
            if (best != chosen[s]) chosen[s] = best, changed = true;
        }
        if (!changed) break;
    }
}

double gbw_needed(const double* summed) { return needed(summed); }

double gbw_proxy(const std::vector<Kept>& kept, const int chosen[most_sections]) {
    double summed[2 * points];
    sum_slopes(kept, chosen, kept.size(), summed);
    return needed(summed);
}

}  // namespace quelvane::choosing
