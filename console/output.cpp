#include "console/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "console/terminal.h"

namespace quelvane::console {

namespace {
Mode current;
std::FILE* out = stdout;
// Why output first failed. The stream keeps only that something failed, and
// errno is long overwritten by the time the program ends and tells.
int failure = 0;

void put(const char* bytes, std::size_t length) {
    if (std::fwrite(bytes, 1, length, out) != length && failure == 0) failure = errno != 0 ? errno : EIO;
}

void write_in(std::u32string_view text, Mode mode) {
    // Encoded a piece at a time, so that the stream is called once a piece.
    char bytes[256];
    std::size_t length = 0;
    for (char32_t ch : text) {
        if (length + max_encoded > sizeof bytes) {
            put(bytes, length);
            length = 0;
        }
        length += encode(ch, mode, bytes + length);
    }
    put(bytes, length);
}

}  // namespace

void set_mode(Mode mode) { current = mode; }

Mode mode() { return current; }

void write_to(std::FILE* output) {
    out = output;
    failure = 0;
}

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

void write_bytes(std::string_view bytes) { put(bytes.data(), bytes.size()); }

int flush() {
    if (std::fflush(out) != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
    if (std::ferror(out) && failure == 0) failure = EIO;
    return failure;
}

void tell(std::string_view text) {
    const Mode plain{current.encoding, false};
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        char32_t ch = 0;
        i += decode_utf8(text.substr(i), ch);
        if (has_glyph(ch)) {
            char encoded[max_encoded];
            bytes.append(encoded, encode(ch, plain, encoded));
            continue;
        }
        // What the user typed, in the locale's characters. Neither the C1
        // controls nor bytes that were not UTF-8 (U+FFFD) are anything to show.
        const bool shown = ch >= 0xA0 && ch != U'\uFFFD';
        const std::optional<std::string> local = shown ? in_locale(ch) : std::nullopt;
        bytes += local ? *local : "?";
    }
    // In one piece, so that it is not interleaved with another program's.
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

void tell_output_failure(int failure) {
    tell(std::string("quelvane: cannot write the output: ") + std::strerror(failure) + "\n");
}

}  // namespace quelvane::console
