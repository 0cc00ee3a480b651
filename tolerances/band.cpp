// The spread of the builds' response: every build at every frequency,
// then the percentiles at each frequency. The builds' values at a block of
// frequencies are worked out on all threads, a tile of builds at a time
// (tolerances/lanes.h), then their percentiles on all threads, a
// frequency at a time.
#include "tolerances/band.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "tolerances/blocks.h"
#include "tolerances/draw.h"
#include "tolerances/lanes.h"

namespace quelvane {

namespace {

// The share of the progress each step takes, in the time of one build's
// value at one frequency, about: a build drawn, a value worked out, and
// its share of a percentile.
constexpr double draw_cost = 1000, value_cost = 1, percentile_cost = 8;

// A design's builds and the frequencies they are evaluated at, ready for
// the blocks: what every thread reads.
struct Sweep {
    const Design& built;
    const Trials& trials;
    std::span<const double> hz;
    bool with_delay;
    std::size_t builds;
    double scale_hz;
    Lanes lanes;
    std::unique_ptr<double[]> kept;  // the builds' coefficients, or null

    Sweep(const Design& b, const Trials& t, std::span<const double> f, bool delay)
        : built(b), trials(t), hz(f), with_delay(delay), builds(static_cast<std::size_t>(t.count)) {
        const Cascade c = cascade_of(b);
        scale_hz = c.scale_hz;
        lanes = lanes_of(c);
    }
    std::size_t tiles() const { return (builds + most_lanes - 1) / most_lanes; }
    std::size_t rows() const { return static_cast<std::size_t>(lanes.rows); }
    void draw(Table table, std::size_t first, std::size_t end) const {
        for (std::size_t i = first; i < end; ++i) put_lane(lanes, cascade_of(drawn(built, trials, i)), table, i - first);
    }
};

// A block of frequencies and the builds' values there, frequency k's at
// powers[k * builds + i], delays likewise.
struct Frequencies {
    std::size_t first, count;
    double* powers;
    double* delays;
};

void keep_builds(Sweep& sweep, const Progress& progress) {
    sweep.kept.reset(new double[sweep.rows() * sweep.builds]);  // each thread first touches its own lanes
    const Table table{sweep.kept.get(), sweep.builds};
    for_each_block(
        sweep.builds, threads_of(sweep.trials),
        [&](std::size_t first, std::size_t end) { sweep.draw({table.values + first, table.stride}, first, end); },
        progress);
}

void evaluate_tile(const Sweep& sweep, const Frequencies& block, Table table, std::size_t first_lane, std::size_t lanes) {
    for (std::size_t k = 0; k < block.count; ++k) {
        const double x = sweep.hz[block.first + k] / sweep.scale_hz;
        const std::size_t at = k * sweep.builds + first_lane;
        powers_at(sweep.lanes, table, lanes, x * x, block.powers + at);
        if (sweep.with_delay) delays_at(sweep.lanes, table, lanes, x, sweep.scale_hz, block.delays + at);
    }
}

void evaluate(const Sweep& sweep, const Frequencies& block, const Progress& progress) {
    for_each_block(
        sweep.tiles(), threads_of(sweep.trials),
        [&](std::size_t first, std::size_t end) {
            std::unique_ptr<double[]> drawn_tile(sweep.kept ? nullptr : new double[sweep.rows() * most_lanes]);
            for (std::size_t tile = first; tile < end; ++tile) {
                const std::size_t lane = tile * most_lanes, lanes = std::min(most_lanes, sweep.builds - lane);
                Table table{sweep.kept.get() + lane, sweep.builds};
                if (!sweep.kept) {
                    table = {drawn_tile.get(), most_lanes};
                    sweep.draw(table, lane, lane + lanes);
                }
                evaluate_tile(sweep, block, table, lane, lanes);
            }
        },
        progress);
}

void spread(const Sweep& sweep, const Frequencies& block, Band& band, const Progress& progress) {
    for_each_block(
        block.count, threads_of(sweep.trials),
        [&](std::size_t first, std::size_t end) {
            for (std::size_t k = first; k < end; ++k) {
                const std::size_t at = k * sweep.builds;
                band.magnitude_db[block.first + k] = decibel_percentiles_of({block.powers + at, sweep.builds});
                if (sweep.with_delay)
                    band.group_delay_s[block.first + k] = percentiles_of({block.delays + at, sweep.builds});
            }
        },
        progress);
}

}  // namespace

// A block of frequencies at a time, so that the builds' values there fit
// in the room however many builds there are. The builds' coefficients are
// drawn once and kept while they fit; more builds are drawn again for each
// block.
Band band_within(const Design& built, const Trials& t, std::span<const double> hz, bool with_delay,
                 const Progress& progress, const BandRoom& room) {
    Sweep sweep(built, t, hz, with_delay);
    const std::size_t points = hz.size(), builds = sweep.builds;
    Band band;
    band.magnitude_db.resize(points);
    band.group_delay_s.resize(points);
    if (builds == 0) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        std::fill(band.magnitude_db.begin(), band.magnitude_db.end(), Percentiles{none, none, none});
        if (with_delay) std::fill(band.group_delay_s.begin(), band.group_delay_s.end(), Percentiles{none, none, none});
        if (progress) progress(1);
        return band;
    }
    const std::size_t kinds = with_delay ? 2 : 1;
    const bool keep = sweep.rows() * builds <= room.kept;
    const std::size_t per_block = std::clamp<std::size_t>(room.values / (builds * kinds), 1, std::max<std::size_t>(points, 1));
    const std::size_t blocks = (points + per_block - 1) / per_block;
    const double per_point = static_cast<double>(kinds) * (value_cost + percentile_cost);
    Steps steps(progress, draw_cost * static_cast<double>(keep ? 1 : blocks) + per_point * static_cast<double>(points));
    if (keep) keep_builds(sweep, steps.next(draw_cost));
    std::unique_ptr<double[]> powers(new double[per_block * builds]);
    std::unique_ptr<double[]> delays(with_delay ? new double[per_block * builds] : nullptr);
    for (std::size_t first = 0; first < points; first += per_block) {
        const Frequencies block{first, std::min(per_block, points - first), powers.get(), delays.get()};
        const double count = static_cast<double>(block.count * kinds);
        evaluate(sweep, block, steps.next(count * value_cost + (keep ? 0 : draw_cost)));
        spread(sweep, block, band, steps.next(count * percentile_cost));
    }
    return band;
}

Band band_of(const Design& built, const Trials& trials, std::span<const double> hz, bool with_delay,
             const Progress& progress) {
    return band_within(built, trials, hz, with_delay, progress, {});
}

}  // namespace quelvane
