/*
 * Builds the words by which the reports call parts, op-amps, series and whole designs. The names
 * of parts and series are plain strings; the longer phrases about a design are UTF-32, since they
 * carry units such as Ω, with their ASCII pieces widened by from_ascii. design_title strings the
 * phrases together and leaves out the choice of parts when it is exact and the op-amp when it is
 * ideal.
 */
#include "report/names.h"

#include "report/quantity.h"

namespace quelvane {

std::string reference_of(const Part& part) { return part.letter + std::to_string(part.number); }

// A resistor's noise goes by the resistor's own reference; the other kinds go by the op-amp of
// their section, numbered from 1, so section 0 is U1.
std::string noise_source_name(const NoiseShare& share) {
    if (share.kind == NoiseKind::resistor) return reference_of(share.part);
    std::string name = "U";
    name += std::to_string(share.section + 1);
    name += share.kind == NoiseKind::voltage ? " voltage" : " current";
    return name;
}

const char* role_name(Role role) {
    switch (role) {
        case Role::series: return "series";
        case Role::feedback: return "feedback";
        case Role::shunt: return "shunt";
    }
    return "";
}

// Never returns a null pointer, so callers may make a string of it directly, as choice_name does.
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

// "Butterworth", "Chebyshev 0.5 dB".
std::string family_name(Family family) {
    const FamilyEntry& entry = entry_of(family.name);
    std::string name(entry.title);
    if (entry.rippled) {
        name += ' ';
        name += figure_text(family.ripple_db);
        name += " dB";
    }
    return name;
}

// Widens byte by byte, so it holds only for ASCII: the two bytes of a µ in UTF-8 would turn into
// two wrong characters.
std::u32string from_ascii(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::u32string design_name(const Requirements& asked) {
    std::string name = family_name(asked.family);
    name += asked.kind == Kind::lowpass ? " low-pass, order " : " high-pass, order ";
    name += std::to_string(asked.n);
    if (synthesis_of(asked) == Synthesis::poles) name += ", from the poles";
    return from_ascii(name);
}

std::u32string design_values(const Requirements& asked) {
    const bool low = asked.kind == Kind::lowpass;
    std::u32string text = U"cutoff ";
    // What quantity returns lives to the end of the statement, long enough for += to copy the text
    // its view shows.
    text += quantity(asked.cutoff_hz(), U"Hz").view();
    text += low ? U", resistor " : U", capacitor ";
    text += quantity(asked.equal, low ? U"Ω" : U"F").view();
    return text;
}

// A series for all the parts wins and ends the name there; otherwise each half is added if chosen,
// with a comma only between two.
std::string choice_name(Choice choice) {
    if (choice.series != Series::none) return std::string(series_name(choice.series)) + " values";
    std::string name;
    if (choice.capacitors != Series::none) name = std::string(series_name(choice.capacitors)) + " capacitors";
    if (choice.capacitors != Series::none && choice.resistors != Series::none) name += ", ";
    if (choice.resistors != Series::none) name += std::string(series_name(choice.resistors)) + " resistors";
    return name;
}

std::u32string opamp_name(const OpAmp& opamp) {
    if (opamp.ideal()) return {};
    std::u32string name = U"op-amp GBW ";
    name += quantity(opamp.gbw_hz, U"Hz").view();
    name += U", gain " + from_ascii(figure_text(opamp.gain_db)) + U" dB";
    if (opamp.output_resistance_ohm > 0) name += U", output " + std::u32string(quantity(opamp.output_resistance_ohm, U"Ω").view());
    if (opamp.input_capacitance_f > 0) name += U", input " + std::u32string(quantity(opamp.input_capacitance_f, U"F").view());
    return name;
}

std::string built_name(Choice choice, const OpAmp& opamp) {
    const std::string parts = choice_name(choice);
    if (opamp.ideal()) return parts;
    return parts.empty() ? "the op-amp" : parts + " and the op-amp";
}

std::u32string design_title(const Requirements& asked, Choice choice, const OpAmp& opamp) {
    std::u32string title = design_name(asked) + U", " + design_values(asked);
    if (!choice.exact()) title += U", " + from_ascii(choice_name(choice));
    if (!opamp.ideal()) title += U", " + opamp_name(opamp);
    return title;
}

// Either figure may be missing on its own: with 5.2 MHz as built and none compensated, the text is
// "GBW at least 5.200 MHz keeps the pass band within 0.1 dB; compensated, none".
std::u32string gbw_needed(const std::optional<double>& built_hz, const std::optional<double>& compensated_hz) {
    std::u32string text = built_hz ? U"GBW at least " + std::u32string(quantity(*built_hz, U"Hz").view()) + U" keeps"
                                   : std::u32string(U"no GBW keeps");
    text += U" the pass band within 0.1 dB; compensated, ";
    text += compensated_hz ? std::u32string(quantity(*compensated_hz, U"Hz").view()) : std::u32string(U"none");
    return text;
}

}  // namespace quelvane
