#include "console/encoding.h"

namespace quelvane::console {

namespace {

// Every character beyond ASCII that the program prints. Those with a filler
// are East Asian Ambiguous, or drawn as one in the filled form; the others
// are wide everywhere. The fullwidth bar strokes near the middle of its two
// columns, so the filled form draws the box bar and a space instead, its
// stroke exactly over the junctions it joins.
struct Glyph {
    char32_t ch;
    unsigned cp932;
    char32_t filler;
    char32_t narrow = 0;  // drawn instead of ch in the filled form
};

constexpr Glyph glyphs[] = {
    {U'─', 0x849F, U'─'}, {U'┌', 0x84A1, U'─'}, {U'┐', 0x84A2, U' '}, {U'┬', 0x84A6, U'─'},
    {U'┤', 0x84A7, U' '}, {U'┴', 0x84A8, U'─'}, {U'―', 0x815C, U'―'}, {U'≡', 0x8791, U' '},
    {U'Ω', 0x83B6, U' '}, {U'～', 0x8160, 0},    {U'｜', 0x8162, U' ', U'│'}, {U'＼', 0x815F, 0},
    {U'／', 0x815E, 0},    {U'〉', 0x8172, 0},      {U'µ', 0x83CA, U' '},
};

// ≡ in JIS X 0208, for a Shift_JIS that lacks the NEC row.
constexpr unsigned identical_to_jis = 0x81DF;

const Glyph* find(char32_t ch) {
    for (const Glyph& g : glyphs)
        if (g.ch == ch) return &g;
    return nullptr;
}

// East Asian Ambiguous: a filler of its own, not the narrow stand-in's.
bool ambiguous(const Glyph& g) { return g.filler != 0 && g.narrow == 0; }

std::size_t double_byte(const Glyph& g, Encoding encoding, char* out) {
    const unsigned code = encoding == Encoding::shift_jis && g.ch == U'≡' ? identical_to_jis : g.cp932;
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
}

}  // namespace

std::size_t to_utf8(char32_t ch, char* out) {
    if (ch < 0x80) {
        out[0] = static_cast<char>(ch);
        return 1;
    }
    if (ch < 0x800) {
        out[0] = static_cast<char>(0xC0 | (ch >> 6));
        out[1] = static_cast<char>(0x80 | (ch & 0x3F));
        return 2;
    }
    if (ch < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (ch >> 12));
        out[1] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (ch & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (ch >> 18));
    out[1] = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (ch & 0x3F));
    return 4;
}

std::size_t decode_utf8(std::string_view text, char32_t& ch) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned first = byte(0);
    ch = U'\uFFFD';
    const std::size_t length = first < 0x80 ? 1 : first >= 0xC2 && first < 0xE0 ? 2 : first >= 0xE0 && first < 0xF0 ? 3
                               : first >= 0xF0 && first < 0xF5                ? 4
                                                                               : 0;
    if (length == 0 || length > text.size()) return 1;
    char32_t value = length == 1 ? first : first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return i;
        value = value << 6 | (byte(i) & 0x3F);
    }
    // Not the shortest form, a surrogate, or beyond Unicode.
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[length] || (value >= 0xD800 && value < 0xE000) || value > 0x10FFFF) return length;
    ch = value;
    return length;
}

bool has_glyph(char32_t ch) { return ch < 0x80 || find(ch) != nullptr; }

std::size_t encode(char32_t ch, Mode mode, char* out) {
    if (ch < 0x80) {
        out[0] = static_cast<char>(ch);
        return 1;
    }
    const Glyph* g = find(ch);
    if (g == nullptr) {
        out[0] = '?';
        return 1;
    }
    if (mode.encoding != Encoding::utf8) return double_byte(*g, mode.encoding, out);
    if (!mode.fill) return to_utf8(ch, out);
    std::size_t length = to_utf8(g->narrow != 0 ? g->narrow : ch, out);
    if (g->filler != 0) length += to_utf8(g->filler, out + length);
    return length;
}

int unfilled_columns(char32_t ch, Encoding encoding) {
    const Glyph* g = ch < 0x80 ? nullptr : find(ch);
    // ASCII, or the '?' of a character the program never prints.
    if (g == nullptr) return 1;
    return encoding == Encoding::utf8 && ambiguous(*g) ? 1 : 2;
}

}  // namespace quelvane::console
