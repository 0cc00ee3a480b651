#include "encodings.h"

#include <stdexcept>

namespace test {

namespace {

struct Glyph {
    const char* utf8;
    const char* cp932;
    const char* filler;  // null: wide on every terminal
};

const Glyph glyphs[] = {
    {"─", "\x84\x9f", "─"}, {"┌", "\x84\xa1", "─"}, {"┐", "\x84\xa2", " "}, {"┬", "\x84\xa6", "─"},
    {"┤", "\x84\xa7", " "}, {"┴", "\x84\xa8", "─"}, {"―", "\x81\x5c", "―"}, {"≡", "\x87\x91", " "},
    {"Ω", "\x83\xb6", " "}, {"～", "\x81\x60", nullptr}, {"｜", "\x81\x62", nullptr},
    {"＼", "\x81\x5f", nullptr}, {"／", "\x81\x5e", nullptr}, {"〉", "\x81\x72", nullptr},
};

// The glyph text starts with, or null for one ASCII byte.
const Glyph* at(std::string_view text) {
    if (static_cast<unsigned char>(text[0]) < 0x80) return nullptr;
    for (const Glyph& g : glyphs)
        if (text.starts_with(g.utf8)) return &g;
    throw std::runtime_error("unexpected character in " + std::string(text.substr(0, 8)));
}

template <typename Each>
void walk(std::string_view text, Each each) {
    while (!text.empty()) {
        const Glyph* g = at(text);
        const size_t length = g == nullptr ? 1 : std::string_view(g->utf8).size();
        each(text.substr(0, length), g);
        text.remove_prefix(length);
    }
}

}  // namespace

std::string to_cp932(std::string_view utf8) {
    std::string out;
    walk(utf8, [&](std::string_view ch, const Glyph* g) { out += g == nullptr ? std::string(ch) : g->cp932; });
    return out;
}

std::string filled(std::string_view utf8) {
    std::string out;
    walk(utf8, [&](std::string_view ch, const Glyph* g) {
        out += ch;
        if (g != nullptr && g->filler != nullptr) out += g->filler;
    });
    return out;
}

int columns(std::string_view utf8, int ambiguous_columns) {
    int width = 0;
    walk(utf8, [&](std::string_view, const Glyph* g) {
        width += g == nullptr ? 1 : g->filler != nullptr ? ambiguous_columns : 2;
    });
    return width;
}

}  // namespace test
