// Files the program writes besides its output.
#pragma once

#include <string>
#include <string_view>

namespace quelvane::console {

// Whether path (UTF-8) names standard output itself: "-", and where the
// system has them /dev/stdout and /dev/fd/1.
bool names_standard_output(const std::string& path);

// Writes bytes to what path names (UTF-8, as the command line's words are).
// A regular file, or a new one, is written whole or not at all: into a new
// file beside it, then renamed over it. What else exists there (a device, a
// FIFO, a socket) and a standard stream named as one are written into as
// they are, never replaced; a directory is refused.
// Returns an empty string, or why it could not.
std::string write_file(const std::string& path, std::string_view bytes);

}  // namespace quelvane::console
