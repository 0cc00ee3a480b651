#include "console/output.h"

#include <cstdio>

namespace quelvane::console {

namespace {
Mode current;
std::FILE* out = stdout;
}  // namespace

void set_mode(Mode mode) { current = mode; }

Mode mode() { return current; }

void write_to(std::FILE* output) { out = output; }

void write(std::u32string_view text) {
    char bytes[max_encoded];
    for (char32_t ch : text) {
        const std::size_t length = encode(ch, current, bytes);
        std::fwrite(bytes, 1, length, out);
    }
}

void write_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t ch = 0;
        i += decode_utf8(text.substr(i), ch);
        write({&ch, 1});
    }
}

void write_bytes(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), out); }

bool flush() { return std::fflush(out) == 0 && !std::ferror(out); }

}  // namespace quelvane::console
