#include "console/replies.h"

namespace quelvane::console {

namespace {

// Digits at text[i...]; false when there are none. Large numbers saturate.
bool digits(std::string_view text, std::size_t& i, int& value) {
    const std::size_t first = i;
    value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (value < 100000) value = value * 10 + (text[i] - '0');
        ++i;
    }
    return i > first;
}

}  // namespace

Reply find_reply(std::string_view text) {
    for (std::size_t start = text.find('\x1b'); start != std::string_view::npos;
         start = text.find('\x1b', start + 1)) {
        std::size_t i = start + 1;
        int row = 0, column = 0;
        if (i < text.size() && text[i] == '[' && digits(text, ++i, row) && i < text.size() && text[i] == ';' &&
            digits(text, ++i, column) && i < text.size() && text[i] == 'R')
            return {true, start, i + 1, column};
    }
    return {};
}

}  // namespace quelvane::console
