#include "console/output.h"

#include <cstdio>

namespace quelvane::console {

namespace {
Mode current;
std::FILE* out = stdout;
}  // namespace

void set_mode(Mode mode) { current = mode; }

void write_to(std::FILE* output) { out = output; }

void write(std::u32string_view text) {
    char bytes[max_encoded];
    for (char32_t ch : text) {
        const std::size_t length = encode(ch, current, bytes);
        std::fwrite(bytes, 1, length, out);
    }
}

bool flush() { return std::fflush(out) == 0 && !std::ferror(out); }

}  // namespace quelvane::console
