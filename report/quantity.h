// Numbers as the sections table shows them, in the program's characters.
#pragma once

#include <cstddef>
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

// Four significant digits, an SI prefix and the unit: 22.51 nF, 10.00 kΩ,
// 1.500 kHz, 474.2 Ω. Beyond the prefixes from p to T, the power of ten.
Text quantity(double value, std::u32string_view unit);

// Four significant digits, no prefix: 0.7071, 12.34.
Text plain_figure(double value);

// A change in percent with its sign and two decimals: +0.30 %, -1.25 %.
Text percent(double fraction);

// value with `significant` digits (at most 17) in plain decimal notation,
// trailing zeros after the point dropped: 1500, -3.010300, 7.663650e-05 as
// 0.0000766365. Writes ASCII to out (room for 48 characters) and returns
// its length. Cheaper than the library's shortest digits, which a column of
// data does not need.
std::size_t decimal_text(double value, int significant, char* out);

}  // namespace quelvane
