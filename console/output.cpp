#include "console/output.h"

#include <cstdio>

namespace quelvane::console {

namespace {
Mode current;
std::FILE* out = stdout;

void write_in(std::u32string_view text, Mode mode) {
    // Encoded a piece at a time, so that the stream is called once a piece.
    char bytes[256];
    std::size_t length = 0;
    for (char32_t ch : text) {
        if (length + max_encoded > sizeof bytes) {
            std::fwrite(bytes, 1, length, out);
            length = 0;
        }
        length += encode(ch, mode, bytes + length);
    }
    std::fwrite(bytes, 1, length, out);
}

}  // namespace

void set_mode(Mode mode) { current = mode; }

Mode mode() { return current; }

void write_to(std::FILE* output) { out = output; }

void write(std::u32string_view text) { write_in(text, current); }

void write_unfilled(std::u32string_view text) { write_in(text, {current.encoding, false}); }

int unfilled_columns(std::u32string_view text) {
    int width = 0;
    for (char32_t ch : text) width += unfilled_columns(ch, current.encoding);
    return width;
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
