#include "report/quantity.h"

#include <charconv>
#include <cmath>

namespace quelvane {

namespace {

struct Prefix {
    int exponent;
    std::u32string_view letter;
};

constexpr Prefix prefixes[] = {{-12, U"p"}, {-9, U"n"}, {-6, U"µ"}, {-3, U"m"}, {0, U""},
                               {3, U"k"},   {6, U"M"},  {9, U"G"},  {12, U"T"}};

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
    const Prefix* prefix = nullptr;
    for (const Prefix& p : prefixes)
        if (p.exponent == step) prefix = &p;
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
    t.add(prefix->letter);
    t.add(unit);
    return t;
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

int columns(std::u32string_view text) {
    int width = 0;
    for (char32_t ch : text) width += ch < 0x80 ? 1 : 2;
    return width;
}

}  // namespace quelvane
