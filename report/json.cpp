/*
 * Writes a finished result as one JSON object. json_text fills the top level and calls the small
 * builders for the nested pieces: noise, Monte Carlo, op-amp and one object for each built
 * section. The object type keeps keys in the order they are assigned, so the order of the
 * statements is the order of the output. Some figures without a value are written as null, while
 * the noise, limit, swing and Monte Carlo groups are left out when absent.
 */
#include "report/json.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "numeric/elementary.h"
#include "report/names.h"
#include "report/quantity.h"

namespace quelvane {

namespace {

using Json = nlohmann::ordered_json;

// A float as the double its shortest digits spell, so that the JSON shows
// those digits and reads back as the same float.
double shortest(float value) {
    // The shortest form of a float fits well within 32 characters, so neither conversion's error
    // is looked at. Widening 0.1f directly would give 0.10000000149011612; by way of its digits it
    // gives 0.1.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    double d = 0;
    std::from_chars(digits, end, d);
    return d;
}

// A part's value: a float's digits where it is one, as the report's values
// and the series' are; else all of the double's.
double part_value(double value) {
    // Widening a float back to double is exact, so the comparison holds just when nothing was
    // lost: 4700 goes by the float's digits, while the double 0.1 differs from 0.1f and keeps its
    // own.
    const float single = static_cast<float>(value);
    return single == value ? shortest(single) : value;
}

// A reference must occur once in a section, since a second part with the same one would overwrite
// the first.
Json elements_json(const Section& s) {
    Json elements = Json::object();
    Part parts[6];
    const int count = parts_of(s, parts);
    for (int i = 0; i < count; ++i) elements[reference_of(parts[i])] = part_value(parts[i].value);
    return elements;
}

// Where the netlist places each element, by the same names.
Json roles_json(const Section& s) {
    Json roles = Json::object();
    Part parts[6];
    const int count = parts_of(s, parts);
    for (int i = 0; i < count; ++i) roles[reference_of(parts[i])] = role_name(parts[i].role);
    return roles;
}

// Six significant digits, as the Monte Carlo figures are written
// everywhere: the same bytes from every platform's arithmetic.
double six_digits_of(double value) {
    // decimal_text returns the length it wrote, and only that much is read back; 0.12345678 comes
    // out as 0.123457.
    char digits[48];
    const std::size_t length = decimal_text(value, 6, digits);
    double rounded = 0;
    std::from_chars(digits, digits + length, rounded);
    return rounded;
}

// Scales before rounding, so the six digits are those of the figure shown: 100 turns a fraction
// into percent, 0.0123 into 1.23, and 1 leaves decibels as they are.
Json spread_json(const Percentiles& p, double scale) {
    return {{"p5", six_digits_of(p.p5 * scale)}, {"p50", six_digits_of(p.p50 * scale)}, {"p95", six_digits_of(p.p95 * scale)}};
}

Json monte_carlo_json(const Result& r) {
    const MonteCarlo& mc = r.monte_carlo;
    const Trials& t = r.trials;
    Json j;
    j["trials"] = mc.trials;
    j["seed"] = t.seed;
    j["distribution"] = t.distribution == Distribution::normal ? "normal" : "uniform";
    j["resistor_tolerance"] = t.resistor_tolerance;
    j["capacitor_tolerance"] = t.capacitor_tolerance;
    j["cutoff_shift_percent"] = spread_json(mc.cutoff_shift, 100);
    j["f3db_shift_percent"] = spread_json(mc.f3db_shift, 100);
    j["passband_deviation_db"] = spread_json(mc.passband_db, 1);
    if (r.limits.stopband.given) j["stopband_met_percent"] = six_digits_of(mc.stopband_share * 100);
    // A limit of zero still counts; a negative passband_db leaves the key out.
    if (r.limits.passband_db >= 0) j["passband_met_percent"] = six_digits_of(mc.passband_share * 100);
    // Without limits there is nothing to pass or fail, so the key stays but its value is null.
    j["yield_percent"] = r.limits.any() ? Json(six_digits_of(mc.yield * 100)) : Json(nullptr);
    return j;
}

Json noise_json(const NoiseFigures& n) {
    Json shares = Json::object();
    for (const NoiseShare& s : n.shares) shares[noise_source_name(s)] = s.fraction;
    // nlohmann makes an object of a braced list whose entries are all pairs led by a string, and
    // an array of other lists, so band_hz becomes an array of two numbers. An output of 1 mV RMS
    // gives -60 dBV.
    return {{"band_hz", {n.low_hz, n.high_hz}},
            {"temperature_c", n.temperature_c},
            {"output_rms_v", n.rms_v},
            {"output_rms_dbv", 20 * math::log10(n.rms_v)},
            {"shares", shares}};
}

Json opamp_json(const OpAmp& a) {
    if (a.ideal()) return nullptr;
    // As given: the values were read as floats, as the parts' are.
    return {{"gbw_hz", part_value(a.gbw_hz)},
            {"gain_db", a.gain_db},
            {"output_resistance_ohm", part_value(a.output_resistance_ohm)},
            {"input_capacitance_f", part_value(a.input_capacitance_f)}};
}

// A shift in percent; null where the built response never reaches the
// level it is told at.
Json percent_or_null(const std::optional<double>& shift) { return shift ? Json(*shift * 100) : Json(nullptr); }

// The index i runs alike through the built and exact sections, their figures, the headroom peaks
// and the Monte Carlo spreads, so these must all list the sections in the same order. The ideal_
// keys appear only when the result was compared with the exact design.
Json section_json(const Result& r, int i) {
    const Section& s = r.built.sections[i];
    const SectionFigures& f = r.analysis.sections[i];
    const bool compared = r.analysis.compared;
    Json j;
    j["order"] = s.order;
    j["elements"] = elements_json(s);
    if (compared) j["ideal_elements"] = elements_json(r.exact.sections[i]);
    if (s.order == 3) {
        j["pole_hz"] = f.built.pole_hz;
        if (compared) j["ideal_pole_hz"] = f.ideal.pole_hz;
    }
    j["f0_hz"] = f.built.f0_hz;
    if (compared) j["ideal_f0_hz"] = f.ideal.f0_hz;
    j["q"] = f.built.q;
    if (compared) j["ideal_q"] = f.ideal.q;
    j["gbw_hz"] = f.gbw_hz;
    j["peak_gain_db"] = r.headroom.peaks[i].gain_db;
    j["peak_gain_hz"] = r.headroom.peaks[i].hz;
    j["roles"] = roles_json(s);
    if (r.monte_carlo.trials > 0) {
        j["f0_change_percent"] = spread_json(r.monte_carlo.f0_change[i], 100);
        j["q_change_percent"] = spread_json(r.monte_carlo.q_change[i], 100);
    }
    Json sensitivity = Json::object();
    Part parts[6];
    // f.sensitivity[k] is taken to belong to the k-th part as parts_of lists it, so the analysis
    // must number the parts in that same order.
    const int count = parts_of(s, parts);
    for (int k = 0; k < count; ++k)
        sensitivity[reference_of(parts[k])] = {{"f0", f.sensitivity[k].f0}, {"q", f.sensitivity[k].q}};
    j["sensitivity"] = sensitivity;
    return j;
}

}  // namespace

std::string json_text(const Result& r) {
    const Requirements& asked = r.asked;
    Json j;
    const FamilyEntry& family = entry_of(asked.family.name);
    j["family"] = family.key;
    j["ripple_db"] = family.rippled ? Json(asked.family.ripple_db) : Json(nullptr);
    j["kind"] = asked.kind == Kind::lowpass ? "lowpass" : "highpass";
    j["order"] = asked.n;
    j["synthesis"] = synthesis_of(asked) == Synthesis::table ? "table" : "poles";
    j["cutoff_hz"] = shortest(static_cast<float>(asked.cutoff_hz()));
    // The equal element is the resistor in a low-pass and the capacitor in a high-pass, so the key
    // itself depends on the kind and a reader must look at that first.
    j[asked.kind == Kind::lowpass ? "resistor_ohm" : "capacitor_f"] = shortest(asked.equal);
    const auto series = [](Series s) { return s != Series::none ? Json(series_name(s)) : Json(nullptr); };
    j["series"] = series(r.choice.series);
    // Of the design with the computed values.
    j["table_cutoff_hz"] = shortest(asked.fc);
    j["f3db_hz"] = r.analysis.f3db_hz;
    j["capacitor_series"] = series(r.choice.capacitors);
    j["resistor_series"] = series(r.choice.resistors);
    j["opamp"] = opamp_json(r.opamp);
    j["compensated"] = r.compensated;
    const auto hz_or_null = [](const std::optional<double>& hz) { return hz ? Json(*hz) : Json(nullptr); };
    j["gbw_for_passband_hz"] = hz_or_null(r.gbw_for_passband_hz);
    j["gbw_for_passband_compensated_hz"] = hz_or_null(r.gbw_for_passband_compensated_hz);
    j["passband_deviation_db"] = r.analysis.deviation.pass_band_db;
    j["cutoff_shift_percent"] = percent_or_null(r.analysis.deviation.cutoff_shift);
    j["f3db_shift_percent"] = percent_or_null(r.analysis.deviation.f3db_shift);
    if (r.limits.stopband.given) {
        j["stopband_hz"] = r.limits.stopband.hz;
        j["stopband_db"] = r.limits.stopband.db;
        j["stopband_attenuation_db"] = r.stopband_reached_db;
        j["stopband_met"] = r.stopband_met();
    }
    if (r.limits.passband.given) {
        j["passband_hz"] = r.limits.passband.hz;
        j["passband_db"] = r.limits.passband.db;
        j["passband_attenuation_db"] = r.passband_reached_db;
        j["passband_met"] = r.passband_met();
    }
    j["overshoot_percent"] = r.step_settles ? Json(r.step.overshoot_percent) : Json(nullptr);
    j["settling_time_s"] = r.step_settles ? Json(r.step.settling_time_s) : Json(nullptr);
    if (r.noise.asked) j["noise"] = noise_json(r.noise);
    if (r.headroom.swing_given) {
        j["max_input_v"] = r.headroom.max_input_v;
        j["dynamic_range_db"] = r.headroom.dynamic_range_db;
    }
    if (r.monte_carlo.trials > 0) j["monte_carlo"] = monte_carlo_json(r);
    Json sections = Json::array();
    for (int i = 0; i < r.built.count; ++i) sections.push_back(section_json(r, i));
    j["sections"] = sections;
    // dump writes a NaN or an infinity as null, so such a figure does not make the JSON invalid.
    return j.dump(2) + "\n";
}

}  // namespace quelvane
