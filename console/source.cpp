#include "console/source.h"

#include <cstdio>
#include <cstring>

#include "console/replies.h"

namespace quelvane::console {

namespace {

std::FILE* in = stdin;

int ahead[look_ahead];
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

int fetch_raw() {
    if (kept_next < kept_length) return static_cast<unsigned char>(kept[kept_next++]);
    return next_byte();
}

// Puts bytes back in front of whatever is still to be read.
void unread(const char* bytes, std::size_t length) {
    char rest[sizeof kept];
    const std::size_t rest_length = kept_length - kept_next;
    std::memcpy(rest, kept + kept_next, rest_length);
    kept_length = kept_next = 0;
    keep_as_input({bytes, length});
    keep_as_input({rest, rest_length});
}

// A position report starts with ESC and never holds a line end, so looking
// for one never waits for another line.
int fetch() {
    int byte = fetch_raw();
    while (byte == '\x1b' && dropping_replies) {
        char seen[16];
        std::size_t length = 0;
        Reply reply;
        Reply::Step step = reply.take('\x1b');
        while (step == Reply::Step::more && length < sizeof seen) {
            const int next = fetch_raw();
            if (next == end_of_input) break;
            seen[length++] = static_cast<char>(next);
            step = reply.take(static_cast<char>(next));
        }
        if (step != Reply::Step::done) {
            // Looked at again: one of them may start a report.
            unread(seen, length);
            return byte;
        }
        byte = fetch_raw();
    }
    return byte;
}

}  // namespace

int peek(int i) {
    if (i < 0 || i >= look_ahead) return end_of_input;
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
