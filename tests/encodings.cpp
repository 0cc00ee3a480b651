/*
 * Converts UTF-8 text into the forms the tests expect and measures its width on a terminal. The
 * walk template cuts the text into ASCII bytes and characters of the glyphs table and hands each
 * to a callback, which appends a converted form or adds up columns. A character found in neither
 * throws instead of passing through.
 */
#include "encodings.h"

#include <stdexcept>

namespace test {

namespace {

struct Glyph {
    const char* utf8;
    const char* cp932;   // null: only in the filled form
    const char* filled;  // the filled form: the character, or another, and a filler
    bool ambiguous;      // East Asian Ambiguous: one column or two, by terminal
};

const Glyph glyphs[] = {
    {"─", "\x84\x9f", "──", true},     {"┌", "\x84\xa1", "┌─", true},     {"┐", "\x84\xa2", "┐ ", true},
    {"┬", "\x84\xa6", "┬─", true},     {"┤", "\x84\xa7", "┤ ", true},     {"┴", "\x84\xa8", "┴─", true},
    {"―", "\x81\x5c", "――", true},     {"≡", "\x87\x91", "≡ ", true},     {"Ω", "\x83\xb6", "Ω ", true},
    {"～", "\x81\x60", "～", false},   {"｜", "\x81\x62", "│ ", false},   {"＼", "\x81\x5f", "＼", false},
    {"／", "\x81\x5e", "／", false},   {"〉", "\x81\x72", "〉", false},   {"µ", "\x83\xca", "µ ", true},
    {"│", nullptr, "│", true},
};

// The glyph text starts with, or null for one ASCII byte.
const Glyph* at(std::string_view text) {
    // Reads text[0], so text must not be empty; the loop condition in walk sees to that.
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

// Strict changes only the bytes of ≡, from 87 91 to 81 DF. The box bar │ has no cp932 entry and
// throws, so text converted here must use the fullwidth ｜, which becomes 81 62.
std::string double_byte(std::string_view utf8, bool strict) {
    std::string out;
    walk(utf8, [&](std::string_view ch, const Glyph* g) {
        if (g != nullptr && g->cp932 == nullptr) throw std::runtime_error("no code page 932 form of " + std::string(ch));
        out += g == nullptr ? std::string(ch) : strict && ch == "≡" ? "\x81\xdf" : g->cp932;
    });
    return out;
}

}  // namespace

std::string to_cp932(std::string_view utf8) { return double_byte(utf8, false); }

std::string to_shift_jis(std::string_view utf8) { return double_byte(utf8, true); }

std::string filled(std::string_view utf8) {
    std::string out;
    walk(utf8, [&](std::string_view ch, const Glyph* g) { out += g == nullptr ? std::string(ch) : g->filled; });
    return out;
}

int columns(std::string_view utf8, int ambiguous_columns) {
    int width = 0;
    // With two ambiguous columns "1 Ω" is 1 + 1 + 2 = 4 wide, with one it is 3; ｜ is 2 either way.
    walk(utf8, [&](std::string_view, const Glyph* g) { width += g == nullptr ? 1 : g->ambiguous ? ambiguous_columns : 2; });
    return width;
}

}  // namespace test
