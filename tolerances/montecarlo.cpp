#include "tolerances/montecarlo.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "tolerances/draw.h"
#include "tolerances/measure.h"

namespace quelvane {

namespace {

// The edge search finds the exact design's own cutoff to within about
// 1e-14 of it, and a section's f0 and Q come from its coefficients where the
// exact ones came from its roots: a change that small is the arithmetic's,
// not the parts'.
double beyond_noise(double change) { return std::abs(change) < 1e-12 ? 0.0 : change; }

constexpr int most_figures = 2 * most_sections + 3;

// A build measured takes about three times as long as its share of the
// figures' percentiles; with an op-amp about one and a half times as long
// again, and where the sections load each other six times.
constexpr double percentile_weight = 1;

double measure_weight(const OpAmp& opamp) { return opamp.ideal() ? 3 : loads(opamp) ? 18 : 4.5; }

// What the builds give, every figure a change from the exact design: each
// section's f0 and Q, then the cutoff, the -3 dB point and the pass band, a
// column each, so
// that only the sections there are take room and the percentiles are
// selected where the figures are. The memory is left for the thread that
// fills a part of it to touch first.
struct Outcomes {
    std::size_t trials;
    int figures;
    std::unique_ptr<double[]> values;
    std::atomic<long> stop{0}, pass{0}, both{0};  // the builds that meet the stop band, the pass band, both

    Outcomes(std::size_t n, int sections)
        : trials(n), figures(2 * sections + 3), values(new double[n * static_cast<std::size_t>(figures)]) {}
    std::span<double> column(int figure) { return {values.get() + static_cast<std::size_t>(figure) * trials, trials}; }
    double share(const std::atomic<long>& count) const {
        return trials == 0 ? 0 : static_cast<double>(count.load()) / static_cast<double>(trials);
    }
};

// A build measured, and its magnitude at the stop band's frequency: with an
// ideal op-amp from its cascade alone.
struct Outcome {
    Measured measured;
    double stop_band_db = 0;
};

Outcome outcome_of(const Yardstick& yardstick, const Design& build, const Limits& limits) {
    Outcome o;
    if (build.opamp.ideal()) {
        const Cascade c = cascade_of(build);
        o.measured = measured(yardstick, c);
        if (limits.stopband.given) o.stop_band_db = magnitude_db_at(c, limits.stopband.hz);
    } else {
        const Build b = build_of(build);
        o.measured = measured(yardstick, b);
        if (limits.stopband.given) o.stop_band_db = magnitude_db_at(b, limits.stopband.hz);
    }
    return o;
}

// Measures trials first to end - 1.
void measure_trials(const Yardstick& yardstick, const Design& built, const Trials& trials, const Limits& limits,
                    Outcomes& o, std::size_t first, std::size_t end) {
    const int count = built.count;
    long stop = 0, pass = 0, both = 0;
    for (std::size_t i = first; i < end; ++i) {
        const Outcome outcome = outcome_of(yardstick, drawn(built, trials, i), limits);
        const Measured& m = outcome.measured;
        const auto put = [&](int figure, double change) { o.column(figure)[i] = beyond_noise(change); };
        for (int s = 0; s < count; ++s) {
            put(2 * s, m.sections[s].f0_hz / yardstick.figures[s].f0_hz - 1);
            put(2 * s + 1, m.sections[s].q / yardstick.figures[s].q - 1);
        }
        // A build that never reaches a level has no such figure: NaN,
        // which ranks above every number.
        constexpr double none = std::numeric_limits<double>::quiet_NaN();
        put(2 * count, m.deviation.cutoff_shift.value_or(none));
        put(2 * count + 1, m.deviation.f3db_shift.value_or(none));
        put(2 * count + 2, m.deviation.pass_band_db);
        const bool stop_met = !limits.stopband.given || -outcome.stop_band_db >= limits.stopband.db;
        const bool pass_met = limits.passband_db < 0 || o.column(2 * count + 2)[i] <= limits.passband_db;
        stop += stop_met;
        pass += pass_met;
        both += stop_met && pass_met;
    }
    o.stop += stop;
    o.pass += pass;
    o.both += both;
}

}  // namespace

MonteCarlo run_monte_carlo(const Design& exact, const Design& built, const Trials& trials, const Limits& limits,
                           const Progress& progress) {
    // The exact design with an ideal op-amp, the builds with the built design's.
    const Yardstick yardstick = yardstick_of(cascade_of(exact), exact.cutoff_hz, built);
    Outcomes o(static_cast<std::size_t>(trials.count), built.count);
    const unsigned threads = threads_of(trials);
    const double measure = measure_weight(built.opamp);
    Steps steps(progress, measure + percentile_weight);
    for_each_block(
        o.trials, threads,
        [&](std::size_t first, std::size_t end) { measure_trials(yardstick, built, trials, limits, o, first, end); },
        steps.next(measure));
    Percentiles spreads[most_figures];
    for_each_block(
        static_cast<std::size_t>(o.figures), threads,
        [&](std::size_t first, std::size_t end) {
            for (std::size_t f = first; f < end; ++f) spreads[f] = percentiles_of(o.column(static_cast<int>(f)));
        },
        steps.next(percentile_weight));
    MonteCarlo mc;
    mc.trials = trials.count;
    for (int s = 0; s < built.count; ++s) {
        mc.f0_change[s] = spreads[2 * s];
        mc.q_change[s] = spreads[2 * s + 1];
    }
    mc.cutoff_shift = spreads[2 * built.count];
    mc.f3db_shift = spreads[2 * built.count + 1];
    mc.passband_db = spreads[2 * built.count + 2];
    mc.stopband_share = o.share(o.stop);
    mc.passband_share = o.share(o.pass);
    mc.yield = o.share(o.both);
    return mc;
}

}  // namespace quelvane
