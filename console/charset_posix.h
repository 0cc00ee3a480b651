// The locale's character set, on POSIX systems: which one it is, and text
// turned from one set into another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/encoding.h"

namespace quelvane::console {

struct DoubleByte {
    Encoding encoding;
    const char* codeset;  // as nl_langinfo names it
};

// Loads the locale's character set and nothing else of it; says which
// double-byte encoding it is of the Shift_JIS family, or nothing.
std::optional<DoubleByte> double_byte_locale();

bool is_ascii(std::string_view text);

// text from the character set `from` in the set `to`, whole, or nothing
// when it is not all of `from`.
std::optional<std::string> converted(std::string_view text, const char* to, const char* from);

// UTF-8 text in the locale's character set, or nothing when the set lacks
// any of its characters.
std::optional<std::string> in_locale_charset(std::string_view text);

}  // namespace quelvane::console
