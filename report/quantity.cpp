#include "report/quantity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "console/encoding.h"

namespace quelvane {

namespace {

constexpr Prefix prefixes[] = {{-15, U"f", 'f', "f"}, {-12, U"p", 'p', "p"}, {-9, U"n", 'n', "n"},
                               {-6, U"µ", 'u', "u"},  {-3, U"m", 'm', "m"},  {0, U"", 0, ""},
                               {3, U"k", 'k', "k"},   {6, U"M", 'M', "meg"}, {9, U"G", 'G', "g"},
                               {12, U"T", 'T', "t"}};

// The digits of value rounded to significant digits, as text: its decimal
// exponent (the power of ten of the first digit) and the digits.
struct Rounded {
    int exponent = 0;
    char digits[8] = {};
};

Rounded rounded(double value, int significant) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, significant - 1).ptr;
    Rounded r;
    int d = 0;
    const char* c = text;
    for (; c != end && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9' && d < significant) r.digits[d++] = *c;
    // from_chars takes no plus sign.
    if (c != end && c + 1 != end && c[1] == '+') ++c;
    if (c != end) std::from_chars(c + 1, end, r.exponent);
    return r;
}

// The digits with the point after the first `whole` of them.
void add_digits(Text& t, const Rounded& r, int significant, int whole) {
    for (int i = 0; i < significant; ++i) {
        if (i == whole) t.add(U".");
        t.add_ascii({&r.digits[i], 1});
    }
}

int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void Text::add(std::u32string_view more) {
    for (char32_t ch : more)
        if (length < sizeof chars / sizeof chars[0]) chars[length++] = ch;
}

void Text::add_ascii(std::string_view more) {
    for (char ch : more)
        if (length < sizeof chars / sizeof chars[0]) chars[length++] = static_cast<unsigned char>(ch);
}

Text quantity(double value, std::u32string_view unit) {
    Text t;
    if (!std::isfinite(value) || value <= 0) {
        t.add_ascii(std::isnan(value) ? "nan" : value == 0 ? "0" : value < 0 ? "-" : "inf");
        t.add(U" ");
        t.add(unit);
        return t;
    }
    constexpr int significant = 4;
    // Rounded first, so that 999.96 becomes 1.000 of the next prefix.
    const Rounded r = rounded(value, significant);
    const int step = floor_div(r.exponent, 3) * 3;
    // The report's prefixes go from pico up.
    const Prefix* prefix = step >= -12 ? prefix_for(step) : nullptr;
    if (prefix == nullptr) {
        add_digits(t, r, significant, 1);
        t.add_ascii("e");
        char e[8];
        t.add_ascii({e, static_cast<std::size_t>(std::to_chars(e, e + sizeof e, r.exponent).ptr - e)});
        t.add(U" ");
        t.add(unit);
        return t;
    }
    add_digits(t, r, significant, r.exponent - step + 1);
    t.add(U" ");
    t.add(prefix->symbol);
    t.add(unit);
    return t;
}

const Prefix* prefix_for(int exponent) {
    for (const Prefix& p : prefixes)
        if (p.exponent == exponent) return &p;
    return nullptr;
}

Marking marking(double value, int significant) {
    Marking m;
    if (!std::isfinite(value) || value <= 0) {
        m.digits.add_ascii(std::isnan(value) ? "nan" : value == 0 ? "0" : value < 0 ? "-" : "inf");
        return m;
    }
    const Rounded r = rounded(value, significant);
    const int step = floor_div(r.exponent, 3) * 3;
    // Markings go from pico up.
    const Prefix* prefix = step >= -12 ? prefix_for(step) : nullptr;
    if (prefix == nullptr) {
        add_digits(m.digits, r, significant, 1);
        char e[8];
        m.digits.add_ascii("e");
        m.digits.add_ascii({e, static_cast<std::size_t>(std::to_chars(e, e + sizeof e, r.exponent).ptr - e)});
        return m;
    }
    // Whole digits beyond the significant ones are zeros: 100 from 1.0e2.
    const int whole = r.exponent - step + 1;
    Rounded padded = r;
    for (int i = significant; i < whole && i < 8; ++i) padded.digits[i] = '0';
    add_digits(m.digits, padded, std::max(significant, whole), whole);
    m.prefix = prefix->letter;
    return m;
}

Text plain_figure(double value) {
    Text t;
    char text[48];
    if (!std::isfinite(value) || value <= 0) {
        t.add_ascii(std::isnan(value) ? "nan" : value == 0 ? "0" : "-");
        return t;
    }
    const Rounded r = rounded(value, 4);
    if (r.exponent < -4 || r.exponent > 5) {
        const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 3).ptr;
        t.add_ascii({text, static_cast<std::size_t>(end - text)});
        return t;
    }
    // Fixed notation with as many decimals as four digits need.
    const int decimals = r.exponent >= 3 ? 0 : 3 - r.exponent;
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    t.add_ascii({text, static_cast<std::size_t>(end - text)});
    return t;
}

Text six_digits(double value) {
    Text t;
    char text[48];
    t.add_ascii({text, decimal_text(value, 6, text)});
    return t;
}

Text significant_figure(double value, int significant) {
    if (value == 0 || !std::isfinite(value)) return fixed_figure(value, significant - 1);
    const Rounded r = rounded(std::abs(value), significant);
    return fixed_figure(value, std::max(0, significant - 1 - r.exponent));
}

Text fixed_figure(double value, int decimals) {
    Text t;
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (end.ec == std::errc{}) t.add_ascii({text, static_cast<std::size_t>(end.ptr - text)});
    return t;
}

Text signed_figure(double value) {
    Text t;
    char text[48];
    // -0.0000 reads as a sensitivity; one too small to show has none.
    const double shown = std::abs(value) < 0.00005 ? 0.0 : value;
    t.add_ascii(shown >= 0 ? "+" : "-");
    const auto end = std::to_chars(text, text + sizeof text, std::abs(shown), std::chars_format::fixed, 4).ptr;
    t.add_ascii({text, static_cast<std::size_t>(end - text)});
    return t;
}

Text percent_figure(double fraction) {
    Text t;
    char text[48];
    const double value = fraction * 100;
    t.add_ascii({text, value > 0 ? decimal_text(value, 3, text) : 1});
    if (value <= 0) t.chars[t.length - 1] = U'0';
    t.add_ascii(" %");
    return t;
}

Text percent(double fraction) {
    Text t;
    char text[48];
    const double value = fraction * 100;
    // -0.00 reads as a change; a change too small to show has none.
    const double shown = std::abs(value) < 0.005 ? 0.0 : value;
    t.add_ascii(shown >= 0 ? "+" : "-");
    const auto end = std::to_chars(text, text + sizeof text, std::abs(shown), std::chars_format::fixed, 2).ptr;
    t.add_ascii({text, static_cast<std::size_t>(end - text)});
    t.add_ascii(" %");
    return t;
}

namespace {

// Powers of ten from 1e-24 to 1e24, exact as doubles can hold them.
constexpr int lowest_power = -24, highest_power = 24;

constexpr double power_of_ten(int e) {
    double p = 1;
    for (int i = 0; i < e; ++i) p *= 10;
    for (int i = 0; i > e; --i) p /= 10;
    return p;
}

struct Powers {
    double of[highest_power - lowest_power + 1];
    constexpr Powers() : of() {
        for (int e = lowest_power; e <= highest_power; ++e) of[e - lowest_power] = power_of_ten(e);
    }
    constexpr double operator[](int e) const { return of[e - lowest_power]; }
};

constexpr Powers powers;

}  // namespace

std::size_t decimal_text(double value, int significant, char* out) {
    const double magnitude = std::abs(value);
    if (value == 0) {
        out[0] = '0';  // a negative zero too
        return 1;
    }
    // Beyond what a column of filter data holds: the library's digits.
    const auto library = [&] { return static_cast<std::size_t>(std::to_chars(out, out + 48, value).ptr - out); };
    if (!std::isfinite(value) || magnitude < powers[lowest_power + 1] || magnitude >= powers[highest_power - 1])
        return library();
    // From 1 up or down: a filter's numbers are seldom far from it.
    int exponent = 0;
    while (powers[exponent + 1] <= magnitude) ++exponent;
    while (powers[exponent] > magnitude) --exponent;
    // The digits as one integer, rounded half away from zero, and how many
    // of them stand after the point (or, negative, how many zeros follow).
    const int decimals = significant - 1 - exponent;
    if (decimals > highest_power || -decimals > highest_power || significant > 17) return library();
    const double scaled = decimals >= 0 ? magnitude * powers[decimals] : magnitude / powers[-decimals];
    const auto digits = static_cast<unsigned long long>(scaled + 0.5);
    char text[32];
    const auto count = static_cast<int>(std::to_chars(text, text + sizeof text, digits).ptr - text);
    std::size_t length = 0;
    if (value < 0 && digits != 0) out[length++] = '-';
    if (decimals <= 0) {
        for (int i = 0; i < count; ++i) out[length++] = text[i];
        for (int i = 0; i < -decimals; ++i) out[length++] = '0';
        return length;
    }
    // Zeros before the first digit when it stands after the point.
    const int whole = count - decimals;
    if (whole <= 0) {
        out[length++] = '0';
        out[length++] = '.';
        for (int i = 0; i < -whole; ++i) out[length++] = '0';
    }
    for (int i = 0; i < count; ++i) {
        if (i == whole && whole > 0) out[length++] = '.';
        out[length++] = text[i];
    }
    // Trailing zeros of the fraction, and a point left alone.
    while (out[length - 1] == '0') --length;
    if (out[length - 1] == '.') --length;
    return length;
}

std::string utf8_of(std::u32string_view text) {
    std::string out;
    for (char32_t ch : text) {
        char bytes[4];
        out.append(bytes, console::to_utf8(ch, bytes));
    }
    return out;
}

void append_decimal(std::string& out, double value, int significant) {
    char digits[48];
    out.append(digits, decimal_text(value, significant, digits));
}

std::string figure_text(double value) {
    char digits[48];
    return {digits, decimal_text(value, 4, digits)};
}

}  // namespace quelvane
