// What the user says of the terminal, for every platform.
#pragma once

#include <optional>

namespace quelvane::console {

// QUELVANE_AMBIWIDTH: true when it is 2 (East Asian Ambiguous characters are
// drawn two columns wide), false for any other value, nothing when unset.
std::optional<bool> said_ambiguous_wide();

}  // namespace quelvane::console
