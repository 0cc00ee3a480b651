#include "report/json.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "report/names.h"

namespace quelvane {

namespace {

using Json = nlohmann::ordered_json;

// A float as the double its shortest digits spell, so that the JSON shows
// those digits and reads back as the same float.
double shortest(float value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    double d = 0;
    std::from_chars(digits, end, d);
    return d;
}

Json elements_json(const Section& s) {
    Json elements = Json::object();
    Part parts[6];
    const int count = parts_of(s, parts);
    for (int i = 0; i < count; ++i) elements[reference_of(parts[i])] = shortest(static_cast<float>(parts[i].value));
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
    j["roles"] = roles_json(s);
    Json sensitivity = Json::object();
    Part parts[6];
    const int count = parts_of(s, parts);
    for (int k = 0; k < count; ++k)
        sensitivity[reference_of(parts[k])] = {{"f0", f.sensitivity[k].f0}, {"q", f.sensitivity[k].q}};
    j["sensitivity"] = sensitivity;
    return j;
}

}  // namespace

std::string json_text(const Result& r) {
    const Specification& spec = r.spec;
    Json j;
    j["family"] = family_key(spec.family);
    j["ripple_db"] = is_chebyshev(spec.family) ? Json(ripple_db(spec.family)) : Json(nullptr);
    j["kind"] = spec.kind == Kind::lowpass ? "lowpass" : "highpass";
    j["order"] = spec.n;
    j["cutoff_hz"] = shortest(spec.fc);
    j[spec.kind == Kind::lowpass ? "resistor_ohm" : "capacitor_f"] = shortest(spec.equal);
    const auto series = [](Series s) { return s != Series::none ? Json(series_name(s)) : Json(nullptr); };
    j["series"] = series(r.choice.series);
    j["capacitor_series"] = series(r.choice.capacitors);
    j["resistor_series"] = series(r.choice.resistors);
    j["passband_deviation_db"] = r.analysis.deviation.pass_band_db;
    j["cutoff_shift_percent"] = r.analysis.deviation.cutoff_shift * 100;
    if (r.limits.stopband.given) {
        j["stopband_hz"] = r.limits.stopband.hz;
        j["stopband_db"] = r.limits.stopband.db;
        j["stopband_attenuation_db"] = r.stopband_reached_db;
        j["stopband_met"] = r.stopband_met();
    }
    Json sections = Json::array();
    for (int i = 0; i < r.built.count; ++i) sections.push_back(section_json(r, i));
    j["sections"] = sections;
    return j.dump(2) + "\n";
}

}  // namespace quelvane
