// Formatted output of the report's texts: each "%6.2f%c" in a format takes the
// next value with its prefix letter, each "%d" the index.
#pragma once

#include <string_view>

namespace quelvane {

struct Value {
    float mantissa = 0.0f;
    char letter = ' ';
};

void print(std::u32string_view format, Value first = {}, Value second = {}, int index = 0);

}  // namespace quelvane
