// Cursor position reports (ESC [ row ; column R) that a terminal sends in
// answer to ESC [ 6 n.
#pragma once

#include <cstddef>
#include <string_view>

namespace quelvane::console {

struct Reply {
    bool found = false;
    std::size_t start = 0, end = 0;  // its bytes in the text
    int column = 0;
};

// The first complete report in text.
Reply find_reply(std::string_view text);

}  // namespace quelvane::console
