#include "report/names.h"

#include "report/quantity.h"

namespace quelvane {

std::string element_name(Kind kind, bool series, int number) {
    const bool resistor = (kind == Kind::lowpass) == series;
    std::string name(1, resistor ? 'R' : 'C');
    return name += std::to_string(number);
}

Role element_role(const Section& section, int i) {
    if (section.order == 3) return i == 1 ? Role::feedback : Role::shunt;
    return i == 0 ? Role::feedback : Role::shunt;
}

const char* role_name(Role role) {
    switch (role) {
        case Role::series: return "series";
        case Role::feedback: return "feedback";
        case Role::shunt: return "shunt";
    }
    return "";
}

const char* series_name(Series series) {
    switch (series) {
        case Series::none: return "";
        case Series::e6: return "E6";
        case Series::e12: return "E12";
        case Series::e24: return "E24";
        case Series::e48: return "E48";
        case Series::e96: return "E96";
        case Series::e192: return "E192";
    }
    return "";
}

namespace {

std::string family_name(int family) {
    switch (family) {
        case 0: return "Butterworth";
        case 1: return "Bessel";
        case 2: return "Chebyshev 0.25 dB";
        case 3: return "Chebyshev 0.5 dB";
        case 4: return "Chebyshev 1 dB";
        case 5: return "Chebyshev 2 dB";
    }
    return "";
}

std::u32string from_ascii(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::u32string design_name(const Design& d) {
    return from_ascii(family_name(d.family) + (d.kind == Kind::lowpass ? " low-pass" : " high-pass") + ", order " +
                      std::to_string(d.order));
}

std::u32string design_values(const Design& d) {
    const bool low = d.kind == Kind::lowpass;
    std::u32string text = U"cutoff ";
    text += quantity(d.cutoff_hz, U"Hz").view();
    text += low ? U", resistor " : U", capacitor ";
    text += quantity(d.equal, low ? U"Ω" : U"F").view();
    return text;
}

std::u32string design_title(const Design& d, Series series) {
    std::u32string title = design_name(d) + U", " + design_values(d);
    if (series != Series::none) title += U", " + from_ascii(series_name(series)) + U" values";
    return title;
}

const char* family_key(int family) { return family == 0 ? "butterworth" : family == 1 ? "bessel" : "chebyshev"; }

}  // namespace quelvane
