#include "design/montecarlo.h"

#include <algorithm>
#include <cmath>

#include "design/measure.h"
#include "design/random.h"
#include "design/trials.h"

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
        for (int i = 0; i < section.order; ++i) draw(section.element[i]);
    }
    return d;
}

// The edge search finds the exact design's own cutoff to within about
// 1e-14 of it, and a section's f0 and Q come from its coefficients where the
// exact ones came from its roots: a change that small is the arithmetic's,
// not the parts'.
double beyond_noise(double change) { return std::abs(change) < 1e-12 ? 0.0 : change; }

// What one build gives, every figure a change from the exact design.
struct Outcome {
    double f0[most_sections], q[most_sections];
    double cutoff_shift, passband_db;
    bool stopband_met, passband_met;
};

double share(std::span<const Outcome> outcomes, bool (*met)(const Outcome&)) {
    const auto count = std::count_if(outcomes.begin(), outcomes.end(), met);
    return outcomes.empty() ? 0 : static_cast<double>(count) / static_cast<double>(outcomes.size());
}

Percentiles spread(std::span<const Outcome> outcomes, double (*figure)(const Outcome&)) {
    std::vector<double> values(outcomes.size());
    std::transform(outcomes.begin(), outcomes.end(), values.begin(), figure);
    return percentiles_of(values);
}

}  // namespace

MonteCarlo run_monte_carlo(const Result& r) {
    const Yardstick yardstick = yardstick_of(cascade_of(r.exact));
    const Limits& limits = r.limits;
    std::vector<Outcome> outcomes(static_cast<std::size_t>(r.trials.count));
    run_trials(std::span<Outcome>(outcomes), threads_of(r.trials), [&](std::size_t i) {
        const Cascade build = cascade_of(drawn(r.built, r.trials, i));
        const Measured m = measured(yardstick, build);
        Outcome o{};
        for (int s = 0; s < r.built.count; ++s) {
            o.f0[s] = beyond_noise(m.sections[s].f0_hz / yardstick.figures[s].f0_hz - 1);
            o.q[s] = beyond_noise(m.sections[s].q / yardstick.figures[s].q - 1);
        }
        o.cutoff_shift = beyond_noise(m.deviation.cutoff_shift);
        o.passband_db = beyond_noise(m.deviation.pass_band_db);
        o.stopband_met = !limits.stopband.given || -magnitude_db_at(build, limits.stopband.hz) >= limits.stopband.db;
        o.passband_met = limits.passband_db < 0 || o.passband_db <= limits.passband_db;
        return o;
    });
    MonteCarlo mc;
    mc.trials = r.trials.count;
    for (int s = 0; s < r.built.count; ++s) {
        // A capture-less function per section would need its index: copy it out.
        std::vector<double> f0(outcomes.size()), q(outcomes.size());
        for (std::size_t i = 0; i < outcomes.size(); ++i) f0[i] = outcomes[i].f0[s], q[i] = outcomes[i].q[s];
        mc.f0_change[s] = percentiles_of(f0);
        mc.q_change[s] = percentiles_of(q);
    }
    mc.cutoff_shift = spread(outcomes, [](const Outcome& o) { return o.cutoff_shift; });
    mc.passband_db = spread(outcomes, [](const Outcome& o) { return o.passband_db; });
    mc.stopband_share = share(outcomes, [](const Outcome& o) { return o.stopband_met; });
    mc.passband_share = share(outcomes, [](const Outcome& o) { return o.passband_met; });
    mc.yield = share(outcomes, [](const Outcome& o) { return o.stopband_met && o.passband_met; });
    return mc;
}

Band band_of(const Result& r, std::span<const double> hz) {
    const std::size_t trials = static_cast<std::size_t>(r.trials.count), points = hz.size();
    Band band;
    band.magnitude_db.resize(points);
    band.group_delay_s.resize(points);
    // A block of frequencies at a time, so that a sample of every build at
    // each of them fits in memory however many builds there are.
    constexpr std::size_t most_values = std::size_t{1} << 24;
    const std::size_t block = std::clamp<std::size_t>(most_values / std::max<std::size_t>(trials, 1), 1, points);
    std::vector<double> db(trials * block), delay(trials * block);
    for (std::size_t first = 0; first < points; first += block) {
        const std::size_t count = std::min(block, points - first);
        for_each_block(trials, threads_of(r.trials), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const Cascade build = cascade_of(drawn(r.built, r.trials, i));
                for (std::size_t k = 0; k < count; ++k) {
                    const Response response = response_at(build, hz[first + k], false);
                    db[k * trials + i] = magnitude_db_at(build, hz[first + k]);
                    delay[k * trials + i] = response.group_delay_s;
                }
            }
        });
        for (std::size_t k = 0; k < count; ++k) {
            band.magnitude_db[first + k] = percentiles_of(std::span<double>(db).subspan(k * trials, trials));
            band.group_delay_s[first + k] = percentiles_of(std::span<double>(delay).subspan(k * trials, trials));
        }
    }
    return band;
}

}  // namespace quelvane
