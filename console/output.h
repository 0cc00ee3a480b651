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

// The same without fillers, for text that keeps its columns by counting
// them (unfilled_columns) rather than by the drawing's fixed cells.
void write_unfilled(std::u32string_view text);

// Columns text takes as write_unfilled writes it.
int unfilled_columns(std::u32string_view text);

// Text in UTF-8 (the command line's words), in the terminal's bytes.
void write_utf8(std::string_view text);

// Bytes as they are, for output whose encoding is its own (a netlist, JSON).
void write_bytes(std::string_view bytes);

// Sends everything written so far. Returns 0, or once any output could not
// be written the system's reason for the first that failed (an errno value).
int flush();

// Writes text (UTF-8) on standard error at once, in the encoding chosen but
// without fillers: a message has no columns to keep. Characters beyond the
// program's own (what the user typed) are written as the locale's character
// set has them, '?' where it has none.
void tell(std::string_view text);

// Says on standard error why output could not be written; failure is what
// flush returned.
void tell_output_failure(int failure);

}  // namespace quelvane::console
