#include "command/plausible.h"

#include <algorithm>

#include "report/quantity.h"

namespace quelvane {

namespace {

struct Buyable {
    float least, most;
    std::u32string_view unit;
    const char* element;
    const char* elements;
    const char* range;
};

constexpr Buyable resistors{10.0f, 10.0e6f, U"Ω", "resistor", "resistors", "(10 Ω to 10 MΩ)"};
constexpr Buyable capacitors{1.0e-12f, 100.0e-6f, U"F", "capacitor", "capacitors", "(1 pF to 100 µF)"};

// Values are compared as the floats they were read or computed as, so that
// 1p and 100u are within.
bool below(double value, const Buyable& b) { return static_cast<float>(value) < b.least; }
bool above(double value, const Buyable& b) { return static_cast<float>(value) > b.most; }

std::string given_warning(double value, const Buyable& b, bool mega) {
    std::string line = "quelvane: warning: the given " + std::string(b.element) + " of " + utf8_of(quantity(value, b.unit)) +
                       " is outside what one can buy " + b.range;
    if (mega && &b == &capacitors) line += "; M is mega: did you mean u?";
    return line + "\n";
}

// The elements of one design spread far less than the range, so they leave
// it on one side only.
std::string computed_warning(const Design& d, const Buyable& b) {
    double least = 0, most = 0;
    for (int i = 1; i <= d.order; ++i) {
        const double value = computed_part(d, i).value;
        if (i == 1 || value < least) least = value;
        if (i == 1 || value > most) most = value;
    }
    std::string how;
    if (above(most, b)) how = " reach " + utf8_of(quantity(most, b.unit));
    else if (below(least, b)) how = " go down to " + utf8_of(quantity(least, b.unit));
    else return {};
    return "quelvane: warning: computed " + std::string(b.elements) + how + ", outside what one can buy " + b.range + "\n";
}

std::string opamp_warning(const char* figure, double value, std::u32string_view unit, const char* range) {
    return std::string("quelvane: warning: an op-amp ") + figure + " of " + utf8_of(quantity(value, unit)) +
           " is outside what op-amps have " + range + "\n";
}

// A section whose computed parts lie far apart: a high order at a large
// ripple asks for picofarads beside microfarads, which no board matches well.
std::string spread_warning(const Section& s, int number) {
    double least = s.computed[0].value, most = least;
    for (int i = 1; i < s.order; ++i) {
        least = std::min(least, s.computed[i].value);
        most = std::max(most, s.computed[i].value);
    }
    // Parts a series' decades apart are no more than 1000 apart, whatever
    // their rounding in single precision.
    if (!(most > 1000 * least * (1 + 1e-6))) return {};
    const bool resistors = s.computed[0].resistor();
    const std::u32string_view unit = resistors ? U"Ω" : U"F";
    return "quelvane: warning: section " + std::to_string(number) + "'s " + (resistors ? "resistors" : "capacitors") +
           " differ by more than a factor of 1000 (" + utf8_of(quantity(least, unit)) + " to " +
           utf8_of(quantity(most, unit)) + ")\n";
}

}  // namespace

std::string implausible_opamp(const OpAmp& a) {
    if (a.ideal()) return {};
    std::string warnings;
    if (a.gbw_hz < 10e3 || a.gbw_hz > 10e9) warnings += opamp_warning("GBW", a.gbw_hz, U"Hz", "(10 kHz to 10 GHz)");
    if (a.output_resistance_ohm > 10e3)
        warnings += opamp_warning("output resistance", a.output_resistance_ohm, U"Ω", "(up to 10 kΩ)");
    if (a.input_capacitance_f > 1e-9)
        warnings += opamp_warning("input capacitance", a.input_capacitance_f, U"F", "(up to 1 nF)");
    return warnings;
}

std::string implausible_elements(const Result& result, bool given_in_mega) {
    const bool low = result.asked.kind == Kind::lowpass;
    const Buyable& given = low ? resistors : capacitors;
    const Buyable& computed = low ? capacitors : resistors;
    const double equal = result.asked.equal;
    const bool buyable = !below(equal, given) && !above(equal, given);
    std::string warnings = buyable ? "" : given_warning(equal, given, given_in_mega);
    warnings += computed_warning(result.built, computed);
    // The table's designs are as they have always been; the poles' reach
    // orders and ripples where the spread grows far more.
    if (synthesis_of(result.asked) == Synthesis::poles)
        for (int i = 0; i < result.built.count; ++i) warnings += spread_warning(result.built.sections[i], i + 1);
    return warnings;
}

}  // namespace quelvane
