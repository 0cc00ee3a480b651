#include "result/result.h"

#include <iterator>

#include "analysis/cutoff.h"
#include "analysis/delay.h"
#include "analysis/stopband.h"
#include "numeric/elementary.h"
#include "parts/choose.h"
#include "parts/compensate.h"
#include "parts/gbw.h"

namespace quelvane {

namespace {

// The exit status of each refusal: 2 for what the command line asked that
// cannot be (its values out of range), 1 for what was looked for and not
// found.
constexpr int status_of(Refusal why) {
    return why == Refusal::no_order || why == Refusal::no_parts || why == Refusal::not_compensated ? 1 : 2;
}

Refused refused(Refusal why) { return {why, status_of(why), 0, 0, 0, std::nullopt}; }

// One design as the study builds it: the exact design of the requirements,
// then its parts; or why there is none.
struct Candidate {
    Requirements asked;
    Design exact, built;
    Refused refused;
    bool passband_missed = false;  // by its parts, wherever its cutoff is put near the pass band's
};

// The cutoff as the table has it, as the -3 dB point or as the pass band
// puts it.
std::optional<Requirements> placed_for(const Requirements& asked, const NormalizedRow& row, const Passband& pass) {
    return pass.given ? placed_by_passband(asked, row, pass) : placed(asked, row);
}

// How the design is to be built: for which op-amp, and whether its parts
// are solved for it.
struct Building {
    Choice choice;
    OpAmp opamp;
    bool compensate = false;
};

// The parts the chooser picks, measured with the op-amp; around compensated
// parts where there are.
Candidate chosen_for(Candidate c, const Building& b, const std::optional<Design>& compensated) {
    Design with_opamp = c.exact;
    with_opamp.opamp = b.opamp;
    const ChosenParts chosen = compensated
                                   ? choose_parts(c.exact, *compensated, b.choice.capacitors, b.choice.resistors)
                                   : choose_parts(with_opamp, b.choice.capacitors, b.choice.resistors);
    if (!chosen.chosen()) {
        c.refused = refused(Refusal::no_parts);
        c.refused.section = chosen.failed_section;
        return c;
    }
    c.built = chosen.built;
    return c;
}

// The exact design of the requirements and its parts, or why there is none.
Candidate built_at(const Requirements& asked, const Building& b) {
    Candidate c;
    c.asked = asked;
    const std::optional<Design> exact = synthesized(c.asked);
    if (!exact || !within_single_precision(*exact)) {
        c.refused = refused(Refusal::beyond_single_precision);
        return c;
    }
    c.exact = *exact;
    std::optional<Design> compensated_parts;
    if (b.compensate) {
        const Compensated k = compensated(c.exact, b.opamp);
        if (!k.compensated()) {
            c.refused = refused(Refusal::not_compensated);
            c.refused.section = k.failed_section;
            c.refused.lowest_gbw_hz = k.lowest_gbw_hz;
            return c;
        }
        compensated_parts = k.design;
    }
    const Design& base = compensated_parts ? *compensated_parts : c.exact;
    if (b.choice.chosen()) {
        c = chosen_for(std::move(c), b, compensated_parts);
        if (c.refused.why != Refusal::none) return c;
    } else {
        c.built = b.choice.exact() ? base : rounded_to(base, b.choice.series);
    }
    if (!within_single_precision(c.built)) c.refused = refused(Refusal::beyond_single_precision);
    c.built.opamp = b.opamp;
    return c;
}

bool keeps_passband(const Design& built, const Passband& pass) {
    return passband_attenuation_db(built, pass.hz) <= pass.db + passband_slack_db;
}

// Parts rounded to a series or chosen move a design placed exactly on its
// pass band's edge: its cutoff is moved out, a quarter of a percent at a
// time up to a tenth, until its parts as built keep the pass band.
Candidate kept_to_passband(Candidate c, const Building& b, const Passband& pass) {
    constexpr int most_steps = 40;
    constexpr double step = 0.0025;
    if (keeps_passband(c.built, pass)) return c;
    const bool low = c.asked.kind == Kind::lowpass;
    for (int k = 1; k <= most_steps; ++k) {
        Requirements moved = c.asked;
        const double factor = 1 + step * k;
        moved.fc = static_cast<float>(low ? c.asked.fc * factor : c.asked.fc / factor);
        Candidate m = built_at(moved, b);
        if (m.refused.why == Refusal::none && keeps_passband(m.built, pass)) return m;
    }
    c.passband_missed = true;
    return c;
}

Candidate candidate_of(const Requirements& asked, const Building& b, const Passband& pass) {
    const std::optional<NormalizedRow> row = normalized_row(asked);
    const std::optional<Requirements> at = row ? placed_for(asked, *row, pass) : std::nullopt;
    if (!at) {
        Candidate c;
        c.refused = refused(row ? Refusal::cutoff_beyond_single_precision : Refusal::beyond_single_precision);
        return c;
    }
    Candidate c = built_at(*at, b);
    if (c.refused.why == Refusal::none && pass.given && !b.choice.exact()) return kept_to_passband(std::move(c), b, pass);
    return c;
}

// Whether the design as built keeps both limits given.
bool meets(const Design& built, const Limits& limits) {
    if (limits.stopband.given && attenuation_db(built, limits.stopband.hz) < limits.stopband.db) return false;
    return !limits.passband.given || keeps_passband(built, limits.passband);
}

// The smallest order whose design as built meets the stop band and the pass
// band; orders that do not build are passed over. Not a monotonic search: a
// Bessel design of a higher order can attenuate less at a given frequency.
// Where none meets them, the order that comes nearest the stop band,
// refused.
struct Found {
    Candidate candidate;  // the order that meets it, or the nearest
    bool met = false;
};

Found smallest_order(Requirements asked, const Building& b, const Limits& limits) {
    Found best;
    Refused first_refusal;
    double most = 0;
    for (int n = 2; n <= most_order; ++n) {
        asked.n = n;
        Candidate c = candidate_of(asked, b, limits.passband);
        if (c.refused.why != Refusal::none) {
            if (first_refusal.why == Refusal::none) first_refusal = c.refused;
            continue;
        }
        if (meets(c.built, limits)) return {std::move(c), true};
        const double reached = attenuation_db(c.built, limits.stopband.hz);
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

// The families a table compares: the table's own; for a pass band, the
// Chebyshev ripples it allows, and one rippled exactly as it allows where
// that is none of them.
std::vector<Family> families_for(const Passband& pass) {
    if (!pass.given) return {std::begin(families), std::end(families)};
    std::vector<Family> out;
    bool listed = false;
    for (Family family : families) {
        if (family.ripple_db > pass.db) continue;
        listed |= family.ripple_db == pass.db && entry_of(family.name).rippled;
        out.push_back(family);
    }
    if (!listed && pass.db >= least_ripple_db && pass.db <= most_ripple_db) out.push_back({FamilyName::chebyshev, pass.db});
    return out;
}

// Every family's row, from exact designs.
std::vector<FamilyRow> family_rows(Requirements asked, const Limits& limits) {
    std::vector<FamilyRow> rows;
    for (Family family : families_for(limits.passband)) {
        asked.family = family;
        const Found found = smallest_order(asked, {}, limits);
        const Design& d = found.candidate.exact;
        FamilyRow row{family, found.met ? found.candidate.asked.n : 0, attenuation_db(d, limits.stopband.hz),
                      peak_group_delay(d), d.cutoff_hz, step_response(d, 2)};
        row.settles = !row.step.points.empty();
        row.step.points.clear();
        rows.push_back(row);
    }
    return rows;
}

// Why some family and order of the table cannot be designed for the kind,
// cutoff and equal element asked; none when all can.
Refused any_refused(Requirements asked, const Passband& pass) {
    for (Family family : families_for(pass))
        for (int n = 2; n <= most_order; ++n) {
            asked.family = family;
            asked.n = n;
            const Candidate c = candidate_of(asked, {}, pass);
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

// The band the noise is told over: from a hundredth of the cutoff to a
// hundred times it, and with a real op-amp up to ten times its GBW, where
// its own roll-off has ended the noise.
NoiseFigures noise_frame(const Study& study, const Design& built) {
    NoiseFigures n;
    n.temperature_c = study.noise.temperature_c;
    if (study.noise.band_given) {
        n.low_hz = study.noise.low_hz, n.high_hz = study.noise.high_hz;
    } else {
        n.low_hz = built.cutoff_hz / 100;
        n.high_hz = std::max(built.cutoff_hz * 100, built.opamp.ideal() ? 0.0 : 10 * built.opamp.gbw_hz);
    }
    n.grows_with_band = study.noise.opamp_voltage > 0 && built.opamp.ideal();
    n.asked = study.noise.wanted;
    return n;
}

// Each source's share of the output noise power, an op-amp's two currents
// as one; the op-amps' noise only where it is given.
std::vector<NoiseShare> shares_of(const NoiseSources& sources, const NoiseTotal& total, const NoiseAsked& asked) {
    std::vector<NoiseShare> shares;
    const double whole = total.rms * total.rms;
    for (int i = 0; i < sources.count; ++i) {
        const NoiseSource& s = sources.at[i];
        if (s.kind == NoiseKind::voltage && asked.opamp_voltage == 0) continue;
        if (s.kind != NoiseKind::resistor && s.kind != NoiseKind::voltage && asked.opamp_current == 0) continue;
        const double fraction = whole > 0 ? total.power[i] / whole : 0;
        if (s.kind == NoiseKind::current_minus && !shares.empty()) {
            shares.back().fraction += fraction;
            continue;
        }
        shares.push_back({s.kind, s.section, s.part, fraction});
    }
    return shares;
}

NoiseFigures noise_of(const Study& study, const Design& built, const std::vector<CurvePoint>& points) {
    NoiseFigures n = noise_frame(study, built);
    const Circuit circuit = circuit_of(built);
    const NoiseModel model{study.noise.opamp_voltage, study.noise.opamp_current, study.noise.temperature_c};
    const NoiseTotal total = noise_between(circuit, model, n.low_hz, n.high_hz);
    n.rms_v = total.rms;
    n.shares = shares_of(noise_sources_of(circuit), total, study.noise);
    if (!points.empty()) {
        std::vector<double> hz;
        for (const CurvePoint& p : points) hz.push_back(p.hz);
        std::vector<NoiseDensity> densities(hz.size());
        noise_at(circuit, model, hz, densities);
        for (const NoiseDensity& d : densities) n.density.push_back(d.density);
    }
    return n;
}

Headroom headroom_of(const Design& built, double low_hz, double high_hz, double swing_v, double rms_noise_v) {
    Headroom h;
    section_peaks(built, low_hz, high_hz, h.peaks);
    if (swing_v <= 0) return h;
    double most = h.peaks[0].gain_db;
    for (int i = 1; i < built.count; ++i) most = std::max(most, h.peaks[i].gain_db);
    h.swing_given = true;
    h.max_input_v = swing_v / math::pow(10.0, most / 20);
    h.dynamic_range_db = 20 * math::log10(h.max_input_v / std::sqrt(2.0) / rms_noise_v);
    return h;
}

AnalysisNeeds analysis_needs(const Needs& needs, const Trials& trials) {
    return {needs.sections, needs.filter, needs.sensitivities, trials.resistor_tolerance, trials.capacitor_tolerance};
}

}  // namespace

Result result_of(const Study& study) {
    Result r;
    r.choice = study.choice;
    r.opamp = study.opamp;
    r.noise_asked = study.noise;
    r.limits = study.limits;
    r.trials = study.trials;
    r.points_per_decade = study.points_per_decade;
    r.asked = study.asked;
    if (study.needs.families) {
        r.refused = any_refused(study.asked, study.limits.passband);
        if (r.refused.why == Refusal::none) r.families = family_rows(study.asked, study.limits);
        return r;
    }
    const Passband& pass = study.limits.passband;
    const Building building{study.choice, study.opamp, study.compensate};
    const Candidate c = study.order_given ? candidate_of(study.asked, building, pass)
                                          : smallest_order(study.asked, building, study.limits).candidate;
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
    const std::vector<double> own = sweep_of(r.built.cutoff_hz, 1, sweep_decades_above(r.built));
    r.sweep_low_hz = study.plot_span.given() ? study.plot_span.low_hz : own.front();
    r.sweep_high_hz = study.plot_span.given() ? study.plot_span.high_hz : own.back();
    if (study.limits.stopband.given) r.stopband_reached_db = attenuation_db(r.built, study.limits.stopband.hz);
    if (pass.given) r.passband_reached_db = passband_attenuation_db(r.built, pass.hz);
    r.passband_missed_by_parts = c.passband_missed;
    r.compensated = study.compensate;
    if (needs.gbw) {
        // The op-amp's other figures as given, or the defaults.
        OpAmp figures = study.opamp;
        figures.gbw_hz = 0;
        r.gbw_for_passband_hz = gbw_for_passband(r.built, figures);
        r.gbw_for_passband_compensated_hz = gbw_for_passband_compensated(r.exact, figures);
    }
    const bool builds = study.trials.count > 0;
    const bool figures = builds && needs.monte_carlo, band = builds && needs.band;
    // The builds' figures and their band take about alike a build and a
    // frequency each: the progress told weighs them so.
    const double figures_weight = figures ? 1 : 0;
    const double band_weight = band ? static_cast<double>(study.points_per_decade) * 4 / pass_band_points : 0;
    Steps steps(study.progress, figures_weight + band_weight);
    if (figures) r.monte_carlo = run_monte_carlo(r.exact, r.built, r.trials, r.limits, steps.next(figures_weight));
    if (needs.sweep) r.curves = curves_of(r.built, r.compared(), study.points_per_decade, needs.delay_peaks, study.plot_span);
    const bool swing = study.opamp_swing_v > 0;
    if ((study.noise.wanted || swing) && (needs.filter || needs.sweep))
        r.noise = noise_of(study, r.built, study.noise.wanted ? r.curves.points : std::vector<CurvePoint>{});
    else if (study.noise.wanted)
        r.noise = noise_frame(study, r.built);
    if (needs.step || needs.step_figures) {
        r.step = step_response(r.built, needs.step ? study.step_points : 2);
        r.step_settles = !r.step.points.empty();
        if (!needs.step) r.step.points.clear();
        r.step_drawn = needs.step;
    }
    if (needs.filter) r.headroom = headroom_of(r.built, own.front(), own.back(), study.opamp_swing_v, r.noise.rms_v);
    if (band) {
        std::vector<double> hz;
        hz.reserve(r.curves.points.size());
        for (const CurvePoint& p : r.curves.points) hz.push_back(p.hz);
        r.band = band_of(r.built, r.trials, hz, needs.band_delay, steps.next(band_weight));
    }
    return r;
}

}  // namespace quelvane
