#include "console/source.h"

#include <cstdio>

namespace quelvane::console {

namespace {

std::FILE* in = stdin;

constexpr int depth = 3;
int ahead[depth];
int held = 0;
bool ended = false;

char kept[256];
std::size_t kept_length = 0;
std::size_t kept_next = 0;

bool dropping_replies = false;

int next_byte() {
    if (ended) return end_of_input;
    const int byte = std::getc(in);
    if (byte == EOF) {
        // A terminal would otherwise be asked again after its end of input.
        ended = true;
        return end_of_input;
    }
    return byte;
}

// After an ESC: true when the bytes that follow complete a position report.
// Otherwise the bytes read are kept, to be read again in order. A report
// never holds a line end, so this never waits for another line.
bool skipped_reply() {
    char seen[32] = {'\x1b'};
    std::size_t length = 1;
    enum { bracket, row, column } part = bracket;
    int digits = 0;
    while (length < sizeof seen) {
        const int byte = next_byte();
        if (byte == end_of_input) break;
        seen[length++] = static_cast<char>(byte);
        if (part == bracket && byte == '[') {
            part = row;
        } else if (part != bracket && byte >= '0' && byte <= '9') {
            ++digits;
        } else if (part == row && byte == ';' && digits > 0) {
            part = column;
            digits = 0;
        } else if (part == column && byte == 'R' && digits > 0) {
            return true;
        } else {
            break;
        }
    }
    kept_length = kept_next = 0;
    keep_as_input({seen, length});
    return false;
}

int fetch() {
    if (kept_next < kept_length) return static_cast<unsigned char>(kept[kept_next++]);
    int byte = next_byte();
    while (byte == '\x1b' && dropping_replies) {
        if (!skipped_reply()) return static_cast<unsigned char>(kept[kept_next++]);
        byte = next_byte();
    }
    return byte;
}

}  // namespace

int peek(int i) {
    while (held <= i) ahead[held++] = fetch();
    return ahead[i];
}

void advance() {
    if (held == 0) peek();
    for (int i = 1; i < held; ++i) ahead[i - 1] = ahead[i];
    --held;
}

void read_from(std::FILE* input) {
    in = input;
    held = 0;
    ended = false;
    kept_length = kept_next = 0;
    dropping_replies = false;
}

void drop_replies_from_input() { dropping_replies = true; }

void keep_as_input(std::string_view bytes) {
    for (char byte : bytes)
        if (kept_length < sizeof kept) kept[kept_length++] = byte;
}

}  // namespace quelvane::console
