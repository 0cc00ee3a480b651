// The program's text on its way to standard output, in the terminal's bytes.
#pragma once

#include <cstdio>
#include <string_view>

#include "console/encoding.h"

namespace quelvane::console {

void set_mode(Mode mode);
Mode mode();

// Writes to output from now on (standard output at start).
void write_to(std::FILE* output);

void write(std::u32string_view text);

// Text in UTF-8 (the command line's words), in the terminal's bytes.
void write_utf8(std::string_view text);

// Text in UTF-8 for a person to read, such as a message that quotes what was
// typed: the program's characters as write_utf8 writes them, any other one
// as the locale's character set has it, and '?' where it has none.
void write_message(std::string_view text);

// Bytes as they are, for output whose encoding is its own (a netlist, JSON).
void write_bytes(std::string_view bytes);

// Sends everything written so far; false once any output could not be written.
bool flush();

}  // namespace quelvane::console
