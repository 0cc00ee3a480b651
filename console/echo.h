// Keys that arrived while the terminal was not echoing (it was being asked
// something), edited and echoed the way its line editing would have done.
#pragma once

#include <cstddef>
#include <string_view>

namespace quelvane::console {

// The parts of the terminal's settings that decide what a line shows.
struct LineEditing {
    // Bytes that remove the last character and the whole line; -1 for none.
    int erase = 0x7f;
    int kill = 0x15;
    bool echo = true;
    bool erase_visibly = true;  // erase as backspace, space, backspace
    bool control_as_caret = true;  // a control character shows as ^X
    bool newline_as_crlf = true;
    bool utf8 = true;  // erase takes a whole UTF-8 character
};

struct Typed {
    static constexpr std::size_t capacity = 256;
    char input[capacity];   // what the line holds after editing
    std::size_t input_length = 0;
    char echo[4 * capacity];  // what the terminal would have shown
    std::size_t echo_length = 0;

    std::string_view line() const { return {input, input_length}; }
    std::string_view shown() const { return {echo, echo_length}; }
};

// Keys beyond the capacity are dropped.
Typed edit(std::string_view keys, const LineEditing& how);

}  // namespace quelvane::console
