// What the program's text looks like in each output mode, stated from the
// character tables rather than taken from the program.
#pragma once

#include <string>
#include <string_view>

namespace test {

// Plain UTF-8 text (as the texts are written) in code page 932 bytes.
std::string to_cp932(std::string_view utf8);

// The same in plain Shift_JIS, which has ≡ only as 0x81DF.
std::string to_shift_jis(std::string_view utf8);

// Plain UTF-8 text with a one-column filler after each ambiguous character,
// and the fullwidth bar as the box bar and a space.
std::string filled(std::string_view utf8);

// Columns of a line of UTF-8 text on a terminal that draws East Asian
// Ambiguous characters ambiguous_columns wide.
int columns(std::string_view utf8, int ambiguous_columns);

}  // namespace test
