// How the program's characters become bytes for the user's terminal.
#pragma once

#include <cstddef>
#include <string_view>

namespace quelvane::console {

// Code page 932 writes the NEC code 0x8791 for ≡; plain Shift_JIS (JIS X 0208
// only) has no such code and gets 0x81DF, which code page 932 shows as ≡ too.
enum class Encoding { utf8, cp932, shift_jis };

struct Mode {
    Encoding encoding = Encoding::utf8;
    // UTF-8 only: the terminal draws East Asian Ambiguous characters one
    // column wide, so each is followed by a one-column filler.
    bool fill = true;
};

// Longest encoding of one character with its filler.
constexpr std::size_t max_encoded = 8;

// Writes the bytes of ch in mode to out and returns their number. A character
// the program never prints comes out as '?'.
std::size_t encode(char32_t ch, Mode mode, char* out);

// Columns ch takes as encode writes it in mode without a filler: a
// double-byte character two, a wide one two, the rest one. Text without
// fillers is read in files and pipes as much as on a terminal, so an
// ambiguous character counts one in UTF-8 whatever the terminal draws: the
// same bytes everywhere.
int unfilled_columns(char32_t ch, Encoding encoding);

// Whether ch is ASCII or one of the characters the program prints, which
// encode writes in every mode.
bool has_glyph(char32_t ch);

// The character at the start of UTF-8 text, and how many bytes it takes (at
// least one); U+FFFD for bytes that are not UTF-8.
std::size_t decode_utf8(std::string_view text, char32_t& ch);

// The UTF-8 bytes of ch; returns their number (at most four).
std::size_t to_utf8(char32_t ch, char* out);

}  // namespace quelvane::console
