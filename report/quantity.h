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

// Columns a text takes: every character beyond ASCII is a double-byte
// character, two columns wide.
int columns(std::u32string_view text);

}  // namespace quelvane
