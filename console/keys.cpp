#include "console/keys.h"

#include <cstddef>

namespace quelvane::console {

namespace {

constexpr char escape = '\x1b';

bool is_parameter_or_intermediate(char byte) { return byte >= 0x20 && byte <= 0x3F; }

bool is_final(char byte) { return byte >= 0x40 && byte <= 0x7E; }

// Length of the escape sequence at the start of keys, or 0 when keys do not
// start with a complete one. ESC [ or ESC O cut short are Alt with [ or O.
std::size_t sequence_length(std::string_view keys) {
    if (keys.size() < 3 || keys[0] != escape) return 0;
    if (keys[1] == 'O') return 3;
    if (keys[1] != '[') return 0;
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (keys[2] == '[') return keys.size() >= 4 ? 4 : 0;
    std::size_t i = 2;
    while (i < keys.size() && is_parameter_or_intermediate(keys[i])) ++i;
    return i < keys.size() && is_final(keys[i]) ? i + 1 : 0;
}

}  // namespace

bool produces_character(std::string_view burst) {
    while (!burst.empty()) {
        std::size_t length = sequence_length(burst);
        // Some terminals send Alt with an arrow as ESC before the arrow's sequence.
        if (length == 0 && burst[0] == escape && burst.size() > 1 && burst[1] == escape) {
            length = sequence_length(burst.substr(1));
            if (length != 0) ++length;
        }
        if (length == 0) return true;
        burst.remove_prefix(length);
    }
    return false;
}

}  // namespace quelvane::console
