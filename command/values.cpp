#include "command/values.h"

#include <cmath>

#include "console/decimal.h"

namespace quelvane {

namespace {

struct Prefix {
    std::string_view text;  // UTF-8
    int exponent;
};

// Every letter in either case but m and M, milli and mega: P is pico, as
// schematics write it, since peta has no use for filter elements. Micro as
// the micro sign, the Greek letter, or u.
constexpr Prefix prefixes[] = {{"p", -12}, {"P", -12}, {"n", -9}, {"N", -9}, {"u", -6},        {"U", -6},
                               {"\xC2\xB5", -6}, {"\xCE\xBC", -6}, {"m", -3}, {"k", 3},  {"K", 3},
                               {"M", 6},   {"G", 9},   {"g", 9},  {"T", 12}, {"t", 12}};

constexpr std::string_view hertz_units[] = {"Hz", "hz", "HZ"};
// Omega as the Greek letter or the ohm sign.
constexpr std::string_view ohm_units[] = {"\xCE\xA9", "\xE2\x84\xA6", "ohms", "ohm", "Ohms", "Ohm", "OHMS", "OHM"};
constexpr std::string_view farad_units[] = {"F", "f"};
constexpr std::string_view volt_units[] = {"V", "v"};
constexpr std::string_view ampere_units[] = {"A"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Takes what starts text from the list; false, and nothing taken, if none does.
template <std::size_t count>
bool take_any(std::string_view& text, const std::string_view (&list)[count]) {
    for (std::string_view item : list) {
        if (text.starts_with(item)) {
            text.remove_prefix(item.size());
            return true;
        }
    }
    return false;
}

bool take_prefix(std::string_view& text, int& exponent) {
    for (const Prefix& p : prefixes) {
        if (text.starts_with(p.text)) {
            text.remove_prefix(p.text.size());
            exponent = p.exponent;
            return true;
        }
    }
    return false;
}

bool take_unit(std::string_view& text, Unit unit) {
    switch (unit) {
        case Unit::hertz: return take_any(text, hertz_units);
        case Unit::ohm: return take_any(text, ohm_units);
        case Unit::farad: return take_any(text, farad_units);
        case Unit::volt: return take_any(text, volt_units);
        case Unit::ampere: return take_any(text, ampere_units);
    }
    return false;
}

std::string_view take_digits(std::string_view& text) {
    std::size_t i = 0;
    while (i < text.size() && is_digit(text[i])) ++i;
    const std::string_view digits = text.substr(0, i);
    text.remove_prefix(i);
    return digits;
}

// A decimal number in pieces: its digits before and after the point and a
// power of ten.
struct Pieces {
    bool negative = false;
    std::string_view whole, fraction;
    long long exponent = 0;
};

void take_exponent(std::string_view& text, long long& exponent) {
    if (text.size() < 2 || (text[0] != 'e' && text[0] != 'E')) return;
    std::string_view rest = text.substr(1);
    const bool negative = rest[0] == '-';
    if (rest[0] == '+' || rest[0] == '-') rest.remove_prefix(1);
    const std::string_view digits = take_digits(rest);
    if (digits.empty()) return;
    long long e = 0;
    for (char d : digits) e = console::clamp_exponent(e * 10 + (d - '0'));
    exponent = negative ? -e : e;
    text = rest;
}

// The marking form: a prefix, or R for ohms, in place of the point (4k7,
// 4R7, R47, k47). R alone also ends a whole number of ohms (100R), as the
// point may; a prefix there is simply the decimal form's (4k). Nothing is
// taken when text is not of that form.
bool take_marking(std::string_view& text, Unit unit, Pieces& d, int& prefix) {
    std::string_view rest = text;
    const std::string_view whole = take_digits(rest);
    int exponent = 0;
    const bool point = unit == Unit::ohm && (rest.starts_with("R") || rest.starts_with("r"));
    if (point) {
        rest.remove_prefix(1);
    } else if (!take_prefix(rest, exponent)) {
        return false;
    }
    const std::string_view fraction = take_digits(rest);
    if (fraction.empty() && (!point || whole.empty())) return false;
    d.whole = whole;
    d.fraction = fraction;
    d.exponent = exponent;
    prefix = exponent;
    text = rest;
    return true;
}

// 1500, 1.5, .5, 1.5e3.
bool take_decimal(std::string_view& text, Pieces& d) {
    d.whole = take_digits(text);
    if (text.starts_with(".")) {
        text.remove_prefix(1);
        d.fraction = take_digits(text);
    }
    if (d.whole.empty() && d.fraction.empty()) return false;
    take_exponent(text, d.exponent);
    return true;
}

// A space where something follows it.
bool take_space(std::string_view& text) {
    if (text.size() < 2 || text[0] != ' ') return false;
    text.remove_prefix(1);
    return true;
}

// What follows the number, all of it: its prefix unless a marking holds one,
// then the unit, with one space before either (1.5 kHz, 1.5k Hz, 4k7 Ω).
bool take_prefix_and_unit(std::string_view text, Unit unit, bool marking, int& prefix) {
    bool spaced = take_space(text);
    if (!marking && take_prefix(text, prefix) && !spaced) take_space(text);
    take_unit(text, unit);
    return text.empty();
}

// Correctly rounded to single precision, as the dialogue rounds its answers.
Value to_value(const Pieces& d) {
    console::Decimal number;
    for (char c : d.whole) number.add(c, true);
    for (char c : d.fraction) number.add(c, false);
    number.scale(d.exponent);
    if (d.negative && number.count > 0) return {Value::Status::not_positive, 0};
    if (number.count == 0) return {Value::Status::zero, 0};
    // Out of range either way: too large, or so small that it rounds to zero.
    const float value = console::to_float(number);
    if (!std::isfinite(value) || value <= 0) return {Value::Status::beyond, 0};
    return {Value::Status::valid, value};
}

}  // namespace

Value read_value(std::string_view text, Unit unit) {
    Pieces d;
    d.negative = text.starts_with("-");
    if (text.starts_with("+") || text.starts_with("-")) text.remove_prefix(1);
    int prefix = 0;
    const bool marking = take_marking(text, unit, d, prefix);
    if (!marking && !take_decimal(text, d)) return {};
    if (!take_prefix_and_unit(text, unit, marking, prefix)) return {};
    if (!marking) d.exponent = console::clamp_exponent(d.exponent + prefix);
    Value v = to_value(d);
    v.prefix = prefix;
    return v;
}

}  // namespace quelvane
