// Formatted output of the report's texts: each "%6.2f%c" in a format takes the
// next value with its prefix letter, each "%d" the index.
#pragma once

#include <string_view>

#include "filter/calcul.h"

namespace quelvane {

void print(std::u32string_view format, Scaled first = {}, Scaled second = {}, int index = 0);

}  // namespace quelvane
