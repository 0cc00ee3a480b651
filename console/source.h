// Standard input one byte at a time, with a short look ahead.
#pragma once

#include <cstdio>
#include <string_view>

namespace quelvane::console {

constexpr int end_of_input = -1;

// How far peek looks ahead.
constexpr int look_ahead = 3;

// The byte i places ahead (0: the next one, i below look_ahead), or end_of_input.
int peek(int i = 0);

// Takes the next byte.
void advance();

// Reads from input from now on (standard input at start), forgetting what
// was looked ahead at or kept.
void read_from(std::FILE* input);

// Bytes that arrived before they were asked for, to be read before the rest.
void keep_as_input(std::string_view bytes);

// From now on, cursor position reports (ESC [ row ; column R) that arrive
// among the answers are not part of them.
void drop_replies_from_input();

}  // namespace quelvane::console
