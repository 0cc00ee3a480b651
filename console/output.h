// The program's text on its way to standard output, in the terminal's bytes.
#pragma once

#include <cstdio>
#include <string_view>

#include "console/encoding.h"

namespace quelvane::console {

void set_mode(Mode mode);

// Writes to output from now on (standard output at start).
void write_to(std::FILE* output);

void write(std::u32string_view text);

// Sends everything written so far; false once any output could not be written.
bool flush();

}  // namespace quelvane::console
