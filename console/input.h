// Answers read from standard input: numbers taken one after another from the
// stream of lines, however many of them a line holds.
#pragma once

namespace quelvane::console {

enum class Answer { number, not_a_number, end };

// An optional sign and decimal digits. Values far beyond 16 bits saturate, so
// they stay out of every range the dialogue asks for.
Answer read_integer(int& value);

// An optional sign, digits with an optional point, an optional exponent;
// correctly rounded to single precision.
Answer read_real(float& value);

// Drops what is left of the current line, its line end included.
void discard_line();

}  // namespace quelvane::console
