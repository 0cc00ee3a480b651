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

}  // namespace quelvane::console
