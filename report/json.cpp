#include "report/json.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "design/cutoff.h"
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

Json elements_json(const Design& d, const Section& s) {
    Json elements = Json::object();
    for (int i = 0; i < s.order; ++i) elements[element_name(d.kind, true, s.first + i)] = shortest(static_cast<float>(s.series));
    for (int i = 0; i < s.order; ++i)
        elements[element_name(d.kind, false, s.first + i)] = shortest(static_cast<float>(s.element[i]));
    return elements;
}

// Where the netlist places each element, by the same names.
Json roles_json(const Design& d, const Section& s) {
    Json roles = Json::object();
    for (int i = 0; i < s.order; ++i) roles[element_name(d.kind, true, s.first + i)] = role_name(Role::series);
    for (int i = 0; i < s.order; ++i) roles[element_name(d.kind, false, s.first + i)] = role_name(element_role(s, i));
    return roles;
}

Json stage_json(const Design& d, const Stage& s) {
    const Figures& i = s.reference;
    const Figures f = figures_of(s.built, 0, s.reference_figures());
    Json j;
    j["order"] = s.built.order;
    j["elements"] = elements_json(d, s.built);
    if (s.compared) j["ideal_elements"] = elements_json(d, s.ideal);
    if (s.built.order == 3) {
        j["pole_hz"] = f.pole_hz;
        if (s.compared) j["ideal_pole_hz"] = i.pole_hz;
    }
    j["f0_hz"] = f.f0_hz;
    if (s.compared) j["ideal_f0_hz"] = i.f0_hz;
    j["q"] = f.q;
    if (s.compared) j["ideal_q"] = i.q;
    j["gbw_hz"] = required_gbw(s.built, s.reference_figures());
    j["roles"] = roles_json(d, s.built);
    return j;
}

}  // namespace

std::string json_text(const Design& d, const Design* ideal, Series series) {
    Json j;
    j["family"] = family_key(d.family);
    j["ripple_db"] = d.family >= 2 ? Json(ripple_db(d.family)) : Json(nullptr);
    j["kind"] = d.kind == Kind::lowpass ? "lowpass" : "highpass";
    j["order"] = d.order;
    j["cutoff_hz"] = shortest(static_cast<float>(d.cutoff_hz));
    j[d.kind == Kind::lowpass ? "resistor_ohm" : "capacitor_f"] = shortest(static_cast<float>(d.equal));
    j["series"] = series != Series::none ? Json(series_name(series)) : Json(nullptr);
    // Of the design with the computed values.
    const Design& exact = ideal != nullptr ? *ideal : d;
    j["table_cutoff_hz"] = shortest(static_cast<float>(exact.table_cutoff_hz));
    j["f3db_hz"] = f3db_hz(exact);
    Json sections = Json::array();
    Stage stages[most_sections];
    const int count = stages_of(d, ideal, stages);
    for (int k = 0; k < count; ++k) sections.push_back(stage_json(d, stages[k]));
    j["sections"] = sections;
    return j.dump(2) + "\n";
}

}  // namespace quelvane
