// Files the program writes besides its output.
#pragma once

#include <string>
#include <string_view>

namespace quelvane::console {

// Writes bytes to the file at path (UTF-8, as the command line's words are)
// whole or not at all: into a new file beside it, then renamed over it.
// Returns an empty string, or why it could not.
std::string write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace quelvane::console
