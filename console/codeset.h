// Which locale character sets get double-byte output.
#pragma once

#include <optional>
#include <string_view>

#include "console/encoding.h"

namespace quelvane::console {

// Code page 932 or plain Shift_JIS for a character set of the Shift_JIS
// family (as nl_langinfo(CODESET) names it, in any case, with or without - and
// _), nothing for any other.
std::optional<Encoding> shift_jis_encoding(std::string_view codeset);

// Whether a locale's name alone says its characters are ASCII or UTF-8 (C,
// POSIX, or a UTF-8 codeset after the dot), so that no double-byte set could
// come of loading it.
bool named_ascii_or_utf8(std::string_view locale);

}  // namespace quelvane::console
