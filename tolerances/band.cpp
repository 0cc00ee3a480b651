// The spread of the builds' response: every build at every frequency,
// a tile of builds at a time (tolerances/lanes.h), then the percentiles at
// each frequency, on all threads. The builds' coefficients are drawn once
// and kept while they fit in the room; more builds are drawn again for
// each block of frequencies.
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
// value at one frequency, about: a build drawn, a value worked out (four
// times as long on a chain of sections that load each other), and its
// share of a percentile.
constexpr double draw_cost = 1000, percentile_cost = 8;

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
    std::unique_ptr<double[]> kept;  // the builds' coefficients, row by row, or null

    Sweep(const Design& b, const Trials& t, std::span<const double> f, bool delay)
        : built(b), trials(t), hz(f), with_delay(delay), builds(static_cast<std::size_t>(t.count)) {
        const Cascade c = cascade_of(b);
        scale_hz = c.scale_hz;
        lanes = b.opamp.ideal() ? lanes_of(c) : lanes_of(build_of(b));
    }
    std::size_t tiles() const { return (builds + most_lanes - 1) / most_lanes; }
    double value_cost() const { return lanes.chained ? 4 : 1; }
    std::size_t rows() const { return static_cast<std::size_t>(lanes.rows); }
    void draw(Table table, std::size_t first, std::size_t end) const {
        for (std::size_t i = first; i < end; ++i) {
            const Design build = drawn(built, trials, i);
            if (build.opamp.ideal())
                put_lane(lanes, cascade_of(build), table, i - first);
            else
                put_lane(lanes, build_of(build), table, i - first);
        }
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
        if (sweep.lanes.chained) {
            chain_powers_at(sweep.lanes, table, lanes, x, block.powers + at);
            if (sweep.with_delay) chain_delays_at(sweep.lanes, table, lanes, x, sweep.scale_hz, block.delays + at);
            continue;
        }
        powers_at(sweep.lanes, table, lanes, x * x, block.powers + at);
        if (sweep.with_delay) delays_at(sweep.lanes, table, lanes, x, sweep.scale_hz, block.delays + at);
    }
}

// The percentiles at the block's frequencies first to end - 1.
void spread(const Sweep& sweep, const Frequencies& block, std::size_t first, std::size_t end, Band& band) {
    for (std::size_t k = first; k < end; ++k) {
        const std::size_t at = k * sweep.builds;
        band.magnitude_db[block.first + k] = decibel_percentiles_of({block.powers + at, sweep.builds});
        if (sweep.with_delay) band.group_delay_s[block.first + k] = percentiles_of({block.delays + at, sweep.builds});
    }
}

// With the builds kept: each thread takes a few frequencies at a time and
// works them out to their percentiles, the builds' values there in a
// buffer of its own, small enough to stay in its cache.
void sweep_kept(const Sweep& sweep, std::size_t per_chunk, Band& band, const Progress& progress) {
    const std::size_t points = sweep.hz.size(), values = per_chunk * sweep.builds;
    for_each_block(
        (points + per_chunk - 1) / per_chunk, threads_of(sweep.trials),
        [&](std::size_t first, std::size_t end) {
            std::unique_ptr<double[]> powers(new double[values]), delays(sweep.with_delay ? new double[values] : nullptr);
            for (std::size_t chunk = first; chunk < end; ++chunk) {
                const std::size_t point = chunk * per_chunk;
                const Frequencies block{point, std::min(per_chunk, points - point), powers.get(), delays.get()};
                for (std::size_t lane = 0; lane < sweep.builds; lane += most_lanes)
                    evaluate_tile(sweep, block, {sweep.kept.get() + lane, sweep.builds}, lane,
                                  std::min(most_lanes, sweep.builds - lane));
                spread(sweep, block, 0, block.count, band);
            }
        },
        progress);
}

// With the builds drawn again: all threads work out the builds' values at
// the block's frequencies, a tile of builds each at a time, then all take
// their percentiles, a frequency each at a time.
void evaluate_drawn(const Sweep& sweep, const Frequencies& block, const Progress& progress) {
    for_each_block(
        sweep.tiles(), threads_of(sweep.trials),
        [&](std::size_t first, std::size_t end) {
            std::unique_ptr<double[]> drawn_tile(new double[sweep.rows() * most_lanes]);
            const Table table{drawn_tile.get(), most_lanes};
            for (std::size_t tile = first; tile < end; ++tile) {
                const std::size_t lane = tile * most_lanes, lanes = std::min(most_lanes, sweep.builds - lane);
                sweep.draw(table, lane, lane + lanes);
                evaluate_tile(sweep, block, table, lane, lanes);
            }
        },
        progress);
}

void sweep_drawn(const Sweep& sweep, std::size_t per_block, Band& band, Steps& steps) {
    const std::size_t points = sweep.hz.size(), kinds = sweep.with_delay ? 2 : 1;
    std::unique_ptr<double[]> powers(new double[per_block * sweep.builds]);
    std::unique_ptr<double[]> delays(sweep.with_delay ? new double[per_block * sweep.builds] : nullptr);
    for (std::size_t first = 0; first < points; first += per_block) {
        const Frequencies block{first, std::min(per_block, points - first), powers.get(), delays.get()};
        const double count = static_cast<double>(block.count * kinds);
        evaluate_drawn(sweep, block, steps.next(draw_cost + count * sweep.value_cost()));
        for_each_block(
            block.count, threads_of(sweep.trials),
            [&](std::size_t k, std::size_t end) { spread(sweep, block, k, end, band); },
            steps.next(count * percentile_cost));
    }
}

}  // namespace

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
    const auto frequencies_in = [&](std::size_t values) {
        return std::clamp<std::size_t>(values / (builds * kinds), 1, std::max<std::size_t>(points, 1));
    };
    const double per_point = static_cast<double>(kinds) * (sweep.value_cost() + percentile_cost);
    if (sweep.rows() * builds <= room.kept) {
        Steps steps(progress, draw_cost + per_point * static_cast<double>(points));
        keep_builds(sweep, steps.next(draw_cost));
        sweep_kept(sweep, frequencies_in(room.per_thread), band, steps.next(per_point * static_cast<double>(points)));
    } else {
        const std::size_t per_block = frequencies_in(room.per_block), blocks = (points + per_block - 1) / per_block;
        Steps steps(progress, draw_cost * static_cast<double>(blocks) + per_point * static_cast<double>(points));
        sweep_drawn(sweep, per_block, band, steps);
    }
    return band;
}

Band band_of(const Design& built, const Trials& trials, std::span<const double> hz, bool with_delay,
             const Progress& progress) {
    return band_within(built, trials, hz, with_delay, progress, {});
}

}  // namespace quelvane
