// Numbers as the sections table shows them, in the program's characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvane {

// A short piece of text in fixed storage.
struct Text {
    char32_t chars[40];
    std::size_t length = 0;

    std::u32string_view view() const { return {chars, length}; }
    void add(std::u32string_view more);
    void add_ascii(std::string_view more);
};

// An SI prefix, in steps of a thousand, as each output spells it.
struct Prefix {
    int exponent;
    std::u32string_view symbol;  // the report's: µ for micro
    char letter;                 // ASCII, for a distributor's search: u for micro; 0 for none
    std::string_view spice;      // SPICE's, whose m is milli: meg for mega
};

// The prefix for a power of ten that is a multiple of three, from femto to
// tera; null beyond.
const Prefix* prefix_for(int exponent);

// Four significant digits, an SI prefix and the unit: 22.51 nF, 10.00 kΩ,
// 1.500 kHz, 474.2 Ω. Beyond the prefixes from p to T, the power of ten.
Text quantity(double value, std::u32string_view unit);

// A value as a distributor's search takes it, in ASCII: so many significant
// digits and an SI prefix letter (p n u m k M G, u for micro), no unit: 10.2k,
// 4.7n, 100. Beyond the prefixes, the power of ten: 1.0e-15.
struct Marking {
    Text digits;
    char prefix = 0;  // 0 for none
};
Marking marking(double value, int significant);

// Four significant digits, no prefix: 0.7071, 12.34.
Text plain_figure(double value);

// A Monte Carlo figure: six significant digits, the same bytes from every
// platform's arithmetic: -2.12345, 0.0731254.
Text six_digits(double value);

// A figure to so many significant digits, trailing zeros kept, in plain
// decimal notation: -3.30, 0.197, 49.5.
Text significant_figure(double value, int significant);

// A figure with so many decimals: 1.459.
Text fixed_figure(double value, int decimals);

// A figure with its sign and four decimals: +0.5000, -0.0312.
Text signed_figure(double value);

// A fraction in percent with up to three significant digits: 5 %, 0.5 %, 2.35 %.
Text percent_figure(double fraction);

// A change in percent with its sign and two decimals: +0.30 %, -1.25 %.
Text percent(double fraction);

// value with `significant` digits (at most 17) in plain decimal notation,
// trailing zeros after the point dropped: 1500, -3.010300, 7.663650e-05 as
// 0.0000766365. Writes ASCII to out (room for 48 characters) and returns
// its length. Cheaper than the library's shortest digits, which a column of
// data does not need.
std::size_t decimal_text(double value, int significant, char* out);

// The same appended to a CSV line.
void append_decimal(std::string& out, double value, int significant);

// The program's characters as UTF-8, for what is written in it (the plot,
// messages).
std::string utf8_of(std::u32string_view text);
inline std::string utf8_of(const Text& text) { return utf8_of(text.view()); }

// A figure in a message: four significant digits, no exponent, no
// trailing zeros: 40, 35.21.
std::string figure_text(double value);

}  // namespace quelvane
