#include "tolerances/montecarlo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tolerances/measure.h"
#include "tolerances/random.h"
#include "tolerances/blocks.h"

namespace quelvane {

namespace {

unsigned threads_of(const Trials& t) { return t.threads > 0 ? static_cast<unsigned>(t.threads) : default_threads(); }

// Trial i of the built design: part k (as parts_of lists them, section by
// section) times its own factor, drawn from (seed, i, k).
Design drawn(const Design& built, const Trials& t, std::size_t trial) {
    Design d = built;
    std::uint16_t part = 0;
    const auto draw = [&](Part& p) {
        const double tolerance = p.resistor() ? t.resistor_tolerance : t.capacitor_tolerance;
        const Stream stream{t.seed, static_cast<std::uint32_t>(trial), part++};
        p.value *= part_factor(t.distribution, tolerance, stream);
    };
    for (int s = 0; s < d.count; ++s) {
        Section& section = d.sections[s];
        for (int i = 0; i < section.order; ++i) draw(section.series[i]);
        for (int i = 0; i < section.order; ++i) draw(section.computed[i]);
    }
    return d;
}

// The edge search finds the exact design's own cutoff to within about
// 1e-14 of it, and a section's f0 and Q come from its coefficients where the
// exact ones came from its roots: a change that small is the arithmetic's,
// not the parts'.
double beyond_noise(double change) { return std::abs(change) < 1e-12 ? 0.0 : change; }

// What the builds give, every figure a change from the exact design: each
// section's f0 and Q, then the cutoff and the pass band, a row a build, so
// that only the sections there are take room.
struct Outcomes {
    std::size_t trials;
    std::size_t figures;
    std::vector<double> values;
    std::vector<unsigned char> met;  // bit 0 the stop band, bit 1 the pass band

    Outcomes(std::size_t n, int sections)
        : trials(n), figures(static_cast<std::size_t>(2 * sections + 2)), values(n * figures), met(n) {}
    double* row(std::size_t trial) { return values.data() + trial * figures; }
    Percentiles spread(std::size_t figure) const {
        std::vector<double> column(trials);
        for (std::size_t i = 0; i < trials; ++i) column[i] = values[i * figures + figure];
        return percentiles_of(column);
    }
    double share(unsigned char bits) const {
        const auto count = std::count_if(met.begin(), met.end(), [&](unsigned char m) { return (m & bits) == bits; });
        return trials == 0 ? 0 : static_cast<double>(count) / static_cast<double>(trials);
    }
};

}  // namespace

MonteCarlo run_monte_carlo(const Design& exact, const Design& built, const Trials& trials, const Limits& limits) {
    const Yardstick yardstick = yardstick_of(cascade_of(exact));
    const int count = built.count;
    Outcomes o(static_cast<std::size_t>(trials.count), count);
    for_each_block(o.trials, threads_of(trials), [&](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i) {
            const Cascade build = cascade_of(drawn(built, trials, i));
            const Measured m = measured(yardstick, build);
            double* row = o.row(i);
            for (int s = 0; s < count; ++s) {
                row[2 * s] = beyond_noise(m.sections[s].f0_hz / yardstick.figures[s].f0_hz - 1);
                row[2 * s + 1] = beyond_noise(m.sections[s].q / yardstick.figures[s].q - 1);
            }
            row[2 * count] = beyond_noise(m.deviation.cutoff_shift.value_or(std::numeric_limits<double>::quiet_NaN()));
            row[2 * count + 1] = beyond_noise(m.deviation.pass_band_db);
            const bool stop = !limits.stopband.given || -magnitude_db_at(build, limits.stopband.hz) >= limits.stopband.db;
            const bool pass = limits.passband_db < 0 || row[2 * count + 1] <= limits.passband_db;
            o.met[i] = static_cast<unsigned char>((stop ? 1 : 0) | (pass ? 2 : 0));
        }
    });
    MonteCarlo mc;
    mc.trials = trials.count;
    for (int s = 0; s < count; ++s) {
        mc.f0_change[s] = o.spread(static_cast<std::size_t>(2 * s));
        mc.q_change[s] = o.spread(static_cast<std::size_t>(2 * s + 1));
    }
    mc.cutoff_shift = o.spread(static_cast<std::size_t>(2 * count));
    mc.passband_db = o.spread(static_cast<std::size_t>(2 * count + 1));
    mc.stopband_share = o.share(1);
    mc.passband_share = o.share(2);
    mc.yield = o.share(3);
    return mc;
}

Band band_of(const Design& built, const Trials& t, std::span<const double> hz, bool with_delay) {
    const std::size_t trials = static_cast<std::size_t>(t.count), points = hz.size();
    Band band;
    band.magnitude_db.resize(points);
    band.group_delay_s.resize(points);
    // A block of frequencies at a time, so that a sample of every build at
    // each of them fits in memory however many builds there are.
    constexpr std::size_t most_values = std::size_t{1} << 24;
    const std::size_t block = std::clamp<std::size_t>(most_values / std::max<std::size_t>(trials, 1), 1, points);
    std::vector<double> db(trials * block), delay(with_delay ? trials * block : 0);
    for (std::size_t first = 0; first < points; first += block) {
        const std::size_t count = std::min(block, points - first);
        for_each_block(trials, threads_of(t), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const Cascade build = cascade_of(drawn(built, t, i));
                for (std::size_t k = 0; k < count; ++k) {
                    db[k * trials + i] = magnitude_db_at(build, hz[first + k]);
                    if (with_delay) delay[k * trials + i] = response_at(build, hz[first + k], false).group_delay_s;
                }
            }
        });
        for (std::size_t k = 0; k < count; ++k) {
            band.magnitude_db[first + k] = percentiles_of(std::span<double>(db).subspan(k * trials, trials));
            if (with_delay)
                band.group_delay_s[first + k] = percentiles_of(std::span<double>(delay).subspan(k * trials, trials));
        }
    }
    return band;
}

}  // namespace quelvane
