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

Json section_json(const Design& d, const Section& s) {
    Json elements = Json::object();
    for (int i = 0; i < s.order; ++i) elements[element_name(d.kind, true, s.first + i)] = shortest(static_cast<float>(s.series));
    for (int i = 0; i < s.order; ++i)
        elements[element_name(d.kind, false, s.first + i)] = shortest(static_cast<float>(s.element[i]));
    const Figures f = figures_of(s);
    Json j;
    j["order"] = s.order;
    j["elements"] = elements;
    if (s.order == 3) j["pole_hz"] = f.pole_hz;
    j["f0_hz"] = f.f0_hz;
    j["q"] = f.q;
    j["gbw_hz"] = required_gbw(s);
    return j;
}

}  // namespace

std::string json_text(const Design& d) {
    Json j;
    j["family"] = family_key(d.family);
    j["ripple_db"] = d.family >= 2 ? Json(ripple_db(d.family)) : Json(nullptr);
    j["kind"] = d.kind == Kind::lowpass ? "lowpass" : "highpass";
    j["order"] = d.order;
    j["cutoff_hz"] = shortest(static_cast<float>(d.cutoff_hz));
    j[d.kind == Kind::lowpass ? "resistor_ohm" : "capacitor_f"] = shortest(static_cast<float>(d.equal));
    Json sections = Json::array();
    Section list[most_sections];
    const int count = sections_of(d, list);
    for (int i = 0; i < count; ++i) sections.push_back(section_json(d, list[i]));
    j["sections"] = sections;
    return j.dump(2) + "\n";
}

}  // namespace quelvane
