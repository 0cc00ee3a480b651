#include "result/result.h"

#include "analysis/cutoff.h"
#include "analysis/delay.h"
#include "analysis/stopband.h"
#include "parts/choose.h"

namespace quelvane {

namespace {

// The exit status of each refusal: 2 for what the command line asked that
// cannot be (its values out of range), 1 for what was looked for and not
// found.
constexpr int status_of(Refusal why) { return why == Refusal::no_order || why == Refusal::no_parts ? 1 : 2; }

Refused refused(Refusal why) { return {why, status_of(why)}; }

// One design as the study builds it: the exact design of the requirements,
// then its parts; or why there is none.
struct Candidate {
    Requirements asked;
    Design exact, built;
    Refused refused;
};

Candidate candidate_of(const Requirements& asked, Choice choice, const OpAmp& opamp) {
    Candidate c;
    const std::optional<NormalizedRow> row = normalized_row(asked);
    const std::optional<Requirements> at = row ? placed(asked, *row) : std::nullopt;
    if (!at) {
        c.refused = refused(row ? Refusal::cutoff_beyond_single_precision : Refusal::beyond_single_precision);
        return c;
    }
    c.asked = *at;
    const std::optional<Design> exact = synthesized(c.asked);
    if (!exact || !within_single_precision(*exact)) {
        c.refused = refused(Refusal::beyond_single_precision);
        return c;
    }
    c.exact = *exact;
    if (choice.chosen()) {
        const ChosenParts chosen = choose_parts(c.exact, choice.capacitors, choice.resistors);
        if (!chosen.chosen()) {
            c.refused = refused(Refusal::no_parts);
            c.refused.section = chosen.failed_section;
            return c;
        }
        c.built = chosen.built;
    } else {
        c.built = choice.exact() ? c.exact : rounded_to(c.exact, choice.series);
    }
    if (!within_single_precision(c.built)) c.refused = refused(Refusal::beyond_single_precision);
    c.built.opamp = opamp;
    return c;
}

// The smallest order whose design as built meets the stop band; orders that
// do not build are passed over. Not a monotonic search: a Bessel design of
// a higher order can attenuate less at a given frequency. Where none meets
// it, the order that comes nearest, refused.
struct Found {
    Candidate candidate;  // the order that meets it, or the nearest
    bool met = false;
};

Found smallest_order(Requirements asked, Choice choice, const OpAmp& opamp, const Stopband& stop) {
    Found best;
    Refused first_refusal;
    double most = 0;
    for (int n = 2; n <= most_order; ++n) {
        asked.n = n;
        Candidate c = candidate_of(asked, choice, opamp);
        if (c.refused.why != Refusal::none) {
            if (first_refusal.why == Refusal::none) first_refusal = c.refused;
            continue;
        }
        const double reached = attenuation_db(c.built, stop.hz);
        if (reached >= stop.db) return {std::move(c), true};
        if (best.candidate.exact.count == 0 || reached > most) most = reached, best.candidate = std::move(c);
    }
    if (best.candidate.exact.count == 0) {
        best.candidate.refused = first_refusal;
        return best;
    }
    best.candidate.refused = refused(Refusal::no_order);
    best.candidate.refused.most_db = most;
    best.candidate.refused.best_order = best.candidate.asked.n;
    return best;
}

// Every family's row, from exact designs.
std::vector<FamilyRow> family_rows(Requirements asked, const Stopband& stop) {
    std::vector<FamilyRow> rows;
    for (Family family : families) {
        asked.family = family;
        const Found found = smallest_order(asked, {}, {}, stop);
        const Design& d = found.candidate.exact;
        rows.push_back({family, found.met ? found.candidate.asked.n : 0, attenuation_db(d, stop.hz), peak_group_delay(d)});
    }
    return rows;
}

// Why some family and order of the table cannot be designed for the kind,
// cutoff and equal element asked; none when all can.
Refused any_refused(Requirements asked) {
    for (Family family : families)
        for (int n = 2; n <= most_order; ++n) {
            asked.family = family;
            asked.n = n;
            const Candidate c = candidate_of(asked, {}, {});
            if (c.refused.why != Refusal::none) return c.refused;
        }
    return {};
}

// A value is the series' own where rounding it to the series leaves it.
PartSource source_of(const Part& part, Choice choice) {
    Series s = choice.series;
    if (choice.chosen()) s = part.resistor() ? choice.resistors : choice.capacitors;
    if (s == Series::none) return {Series::none, choice.chosen()};
    const float value = static_cast<float>(part.value);
    return {nearest_in_series(value, s) == value ? s : Series::none, false};
}

AnalysisNeeds analysis_needs(const Needs& needs, const Trials& trials) {
    return {needs.sections, needs.filter, needs.sensitivities, trials.resistor_tolerance, trials.capacitor_tolerance};
}

}  // namespace

Result result_of(const Study& study) {
    Result r;
    r.choice = study.choice;
    r.opamp = study.opamp;
    r.limits = study.limits;
    r.trials = study.trials;
    r.points_per_decade = study.points_per_decade;
    r.asked = study.asked;
    if (study.needs.families) {
        r.refused = any_refused(study.asked);
        if (r.refused.why == Refusal::none) r.families = family_rows(study.asked, study.limits.stopband);
        return r;
    }
    const Candidate c = study.order_given ? candidate_of(study.asked, study.choice, study.opamp)
                                          : smallest_order(study.asked, study.choice, study.opamp, study.limits.stopband).candidate;
    r.refused = c.refused;
    if (r.refused.why != Refusal::none) return r;
    r.asked = c.asked;
    r.exact = c.exact;
    r.built = c.built;
    Part parts[4 * most_sections];
    const int count = parts_of(r.built, parts);
    for (int i = 0; i < count; ++i) r.sources[i] = source_of(parts[i], study.choice);
    const Needs& needs = study.needs;
    // A real op-amp makes the built design another, as other parts do.
    const bool compared = !study.choice.exact() || !study.opamp.ideal();
    r.analysis = analysed(r.built, compared ? &r.exact : nullptr, analysis_needs(needs, study.trials));
    const std::vector<double> sweep = sweep_of(r.built.cutoff_hz, 1, sweep_decades_above(r.built));
    r.sweep_low_hz = sweep.front();
    r.sweep_high_hz = sweep.back();
    if (study.limits.stopband.given) r.stopband_reached_db = attenuation_db(r.built, study.limits.stopband.hz);
    const bool builds = study.trials.count > 0;
    const bool figures = builds && needs.monte_carlo, band = builds && needs.band;
    // The builds' figures and their band take about alike a build and a
    // frequency each: the progress told weighs them so.
    const double figures_weight = figures ? 1 : 0;
    const double band_weight = band ? static_cast<double>(study.points_per_decade) * 4 / pass_band_points : 0;
    Steps steps(study.progress, figures_weight + band_weight);
    if (figures) r.monte_carlo = run_monte_carlo(r.exact, r.built, r.trials, r.limits, steps.next(figures_weight));
    if (needs.sweep) r.curves = curves_of(r.built, r.compared(), study.points_per_decade, needs.delay_peaks);
    if (band) {
        std::vector<double> hz;
        hz.reserve(r.curves.points.size());
        for (const CurvePoint& p : r.curves.points) hz.push_back(p.hz);
        r.band = band_of(r.built, r.trials, hz, needs.band_delay, steps.next(band_weight));
    }
    return r;
}

}  // namespace quelvane
