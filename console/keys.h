// Keys as the terminal sends them: one burst of bytes a key press.
#pragma once

#include <string_view>

namespace quelvane::console {

// Whether a burst holds a key that produces a character. Escape sequences
// (CSI and SS3: arrows, Home, End, Page Up and Down, Insert, Delete, the
// function keys, with or without modifiers) produce none; Escape alone,
// Alt with a key, and every other byte do.
bool produces_character(std::string_view burst);

}  // namespace quelvane::console
