#include "console/output.h"

#include <cstdio>
#include <optional>
#include <string>

#include "console/terminal.h"

namespace quelvane::console {

namespace {
Mode current;
std::FILE* out = stdout;
}  // namespace

void set_mode(Mode mode) { current = mode; }

Mode mode() { return current; }

void write_to(std::FILE* output) { out = output; }

void write(std::u32string_view text) {
    // Encoded a piece at a time, so that the stream is called once a piece.
    char bytes[256];
    std::size_t length = 0;
    for (char32_t ch : text) {
        if (length + max_encoded > sizeof bytes) {
            std::fwrite(bytes, 1, length, out);
            length = 0;
        }
        length += encode(ch, current, bytes + length);
    }
    std::fwrite(bytes, 1, length, out);
}

void write_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t ch = 0;
        i += decode_utf8(text.substr(i), ch);
        write({&ch, 1});
    }
}

void write_message(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t ch = 0;
        i += decode_utf8(text.substr(i), ch);
        if (has_glyph(ch)) {
            write({&ch, 1});
            continue;
        }
        // Neither the C1 controls nor bytes that were not UTF-8 (U+FFFD) are
        // anything to show.
        const bool shown = ch >= 0xA0 && ch != U'\uFFFD';
        const std::optional<std::string> bytes = shown ? in_locale(ch) : std::nullopt;
        write_bytes(bytes ? *bytes : "?");
    }
}

void write_bytes(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), out); }

bool flush() { return std::fflush(out) == 0 && !std::ferror(out); }

}  // namespace quelvane::console
