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

int fetch() {
    if (kept_next < kept_length) return static_cast<unsigned char>(kept[kept_next++]);
    if (ended) return end_of_input;
    const int byte = std::getc(in);
    if (byte == EOF) {
        // A terminal would otherwise be asked again after its end of input.
        ended = true;
        return end_of_input;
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
}

void keep_as_input(std::string_view bytes) {
    for (char byte : bytes)
        if (kept_length < sizeof kept) kept[kept_length++] = byte;
}

}  // namespace quelvane::console
