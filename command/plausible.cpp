#include "command/plausible.h"

#include <algorithm>

#include "console/encoding.h"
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

std::string utf8(const Text& text) {
    std::string bytes;
    for (char32_t ch : text.view()) {
        char encoded[4];
        bytes.append(encoded, console::to_utf8(ch, encoded));
    }
    return bytes;
}

std::string given_warning(double value, const Buyable& b, bool mega) {
    std::string line = "quelvane: warning: the given " + std::string(b.element) + " of " + utf8(quantity(value, b.unit)) +
                       " is outside what one can buy " + b.range;
    if (mega && &b == &capacitors) line += "; M is mega: did you mean u?";
    return line + "\n";
}

// The elements of one design spread far less than the range, so they leave
// it on one side only.
std::string computed_warning(const Design& d, const Buyable& b) {
    const double* first = d.c + 1;
    const auto [least, most] = std::minmax_element(first, first + d.order);
    std::string how;
    if (above(*most, b)) how = " reach " + utf8(quantity(*most, b.unit));
    else if (below(*least, b)) how = " go down to " + utf8(quantity(*least, b.unit));
    else return {};
    return "quelvane: warning: computed " + std::string(b.elements) + how + ", outside what one can buy " + b.range + "\n";
}

}  // namespace

std::string implausible_elements(const Design& built, bool given_in_mega) {
    const bool low = built.kind == Kind::lowpass;
    const Buyable& given = low ? resistors : capacitors;
    const Buyable& computed = low ? capacitors : resistors;
    const bool buyable = !below(built.equal, given) && !above(built.equal, given);
    std::string warnings = buyable ? "" : given_warning(built.equal, given, given_in_mega);
    return warnings + computed_warning(built, computed);
}

}  // namespace quelvane
