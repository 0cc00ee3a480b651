#include "tolerances/percentile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "numeric/logarithm.h"
#include "tolerances/clones.h"

namespace quelvane {

namespace {

// A strict weak order in which equal values are the same bits (but for
// NaN's payload): numbers ascending, -0 before +0, NaN last. An object, not
// a function, so that the selection's comparisons are inlined.
struct Before {
    bool operator()(double a, double b) const {
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        if (a != b) return a < b;
        return std::signbit(a) && !std::signbit(b);
    }
};

// The nearest rank, from 1 to count. For a whole p and any sample a
// computer holds, p count is exact, and the quotient is either exact or
// further than its rounding from a whole number, so the ceiling is right.
std::size_t rank_of(std::size_t count, double p) {
    const double rank = std::ceil(p * static_cast<double>(count) / 100);
    if (!(rank >= 1)) return 1;
    return rank >= static_cast<double>(count) ? count : static_cast<std::size_t>(rank);
}

// The rank-th smallest of all values, given that none before first is
// larger than it and none from end on smaller.
double select(std::span<double> values, std::size_t first, std::size_t end, std::size_t rank) {
    const auto at = [&](std::size_t i) { return values.begin() + static_cast<std::ptrdiff_t>(i); };
    std::nth_element(at(first), at(rank - 1), at(end), Before{});
    return values[rank - 1];
}

// Below this many values, selecting three times costs less than sampling.
constexpr std::size_t least_sampled = 4096;

// A range of values about a rank that holds the rank-th smallest unless
// the sample misled. The values are told apart by the plain comparisons,
// which vectorize: for them -0 and +0 are one value, and NaN is none, so
// that NaN counts above every window. Those below, inside and above a
// window then stand in Before's order, whatever the values.
struct Window {
    double low = 0, high = 0;
};

constexpr double infinity = std::numeric_limits<double>::infinity();

// The window about a rank from a sorted sample of m of the n values:
// three standard deviations of the sample's count below the rank either
// side of it, so that it misses the rank about one time in 400.
Window window_of(std::span<const double> sorted_sample, std::size_t n, std::size_t rank) {
    const std::size_t m = sorted_sample.size();
    const double p = static_cast<double>(rank) / static_cast<double>(n);
    const auto spread = static_cast<std::size_t>(3 * std::sqrt(static_cast<double>(m) * p * (1 - p))) + 2;
    const std::size_t at = (rank - 1) * m / n;
    Window w{at >= spread ? sorted_sample[at - spread] : -infinity, at + spread < m ? sorted_sample[at + spread] : infinity};
    if (std::isnan(w.high)) w.high = infinity;
    return w;
}

// How many values lie below each window, and how many inside.
struct Counts {
    std::size_t below[3] = {}, inside[3] = {};
};

QUELVANE_VECTOR_CLONES Counts counts_of(std::span<const double> values, const Window (&w)[3]) {
    std::size_t below0 = 0, below1 = 0, below2 = 0, inside0 = 0, inside1 = 0, inside2 = 0;
    for (const double v : values) {
        below0 += v < w[0].low;
        below1 += v < w[1].low;
        below2 += v < w[2].low;
        inside0 += (v >= w[0].low) & (v <= w[0].high);
        inside1 += (v >= w[1].low) & (v <= w[1].high);
        inside2 += (v >= w[2].low) & (v <= w[2].high);
    }
    return {{below0, below1, below2}, {inside0, inside1, inside2}};
}

// Copies the values inside each window to its own part, each part one
// longer than its values, so that every value can be written and only
// those inside kept.
void gather(std::span<const double> values, const Window (&w)[3], double* (&parts)[3]) {
    double* at[3] = {parts[0], parts[1], parts[2]};
    for (const double v : values)
        for (int j = 0; j < 3; ++j) {
            *at[j] = v;
            at[j] += (v >= w[j].low) & (v <= w[j].high);
        }
}

// The sample: m of the n values, evenly spaced, sorted. The builds are
// independent, so spacing picks as well as chance would.
std::vector<double> sorted_sample(std::span<const double> values) {
    const std::size_t n = values.size();
    const std::size_t m = std::size_t{1} << (2 * std::bit_width(n) / 3);
    std::vector<double> sample(m);
    for (std::size_t i = 0; i < m; ++i) sample[i] = values[i * n / m];
    std::sort(sample.begin(), sample.end(), Before{});
    return sample;
}

// The three ranks, Floyd and Rivest's way: windows about them from a
// sample, one pass that counts the values below and inside each, another
// that gathers those inside, then a selection among those alone. A rank
// its window misses is selected among all the values.
Percentiles sampled(std::span<double> values, const std::size_t (&ranks)[3]) {
    const std::size_t n = values.size();
    const std::vector<double> sample = sorted_sample(values);
    const Window windows[3] = {window_of(sample, n, ranks[0]), window_of(sample, n, ranks[1]),
                               window_of(sample, n, ranks[2])};
    const Counts counts = counts_of(values, windows);
    std::vector<double> gathered(counts.inside[0] + counts.inside[1] + counts.inside[2] + 3);
    double* parts[3] = {gathered.data(), gathered.data() + counts.inside[0] + 1,
                        gathered.data() + counts.inside[0] + counts.inside[1] + 2};
    gather(values, windows, parts);
    double found[3];
    for (int j = 0; j < 3; ++j) {
        const std::size_t below = counts.below[j], inside = counts.inside[j];
        const bool held = below < ranks[j] && ranks[j] <= below + inside;
        found[j] = held ? select({parts[j], inside}, 0, inside, ranks[j] - below) : select(values, 0, n, ranks[j]);
    }
    return {found[0], found[1], found[2]};
}

}  // namespace

double percentile(std::span<double> values, double p) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    return select(values, 0, values.size(), rank_of(values.size(), p));
}

Percentiles percentiles_of(std::span<double> values) {
    if (values.empty()) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        return {none, none, none};
    }
    const std::size_t n = values.size();
    const std::size_t ranks[3] = {rank_of(n, 5), rank_of(n, 50), rank_of(n, 95)};
    if (n >= least_sampled) return sampled(values, ranks);
    // The median first: it leaves the values below it before it, and the
    // others after, where the other two are selected.
    Percentiles p;
    p.p50 = select(values, 0, n, ranks[1]);
    p.p5 = ranks[0] == ranks[1] ? p.p50 : select(values, 0, ranks[1] - 1, ranks[0]);
    p.p95 = ranks[2] == ranks[1] ? p.p50 : select(values, ranks[1], n, ranks[2]);
    return p;
}

// Nearest rank picks a value of the sample, and decibels never fall as the
// power rises, so the rank of a power's decibels among the decibels is the
// power's own rank.
Percentiles decibel_percentiles_of(std::span<double> powers) {
    const Percentiles p = percentiles_of(powers);
    return {decibels(p.p5), decibels(p.p50), decibels(p.p95)};
}

}  // namespace quelvane
