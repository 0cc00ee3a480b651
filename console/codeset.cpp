#include "console/codeset.h"

namespace quelvane::console {

namespace {

struct Member {
    std::string_view name;  // upper case, without - and _
    Encoding encoding;
};

// The code page 932 names decode the NEC row, 0x8791 among it; the others
// are JIS X 0208 (or JIS X 0213, which leaves out the NEC codes of characters
// JIS X 0208 already has), and a strict decoder drops 0x8791.
constexpr Member family[] = {
    {"WINDOWS31J", Encoding::cp932},     {"CSWINDOWS31J", Encoding::cp932}, {"CP932", Encoding::cp932},
    {"MS932", Encoding::cp932},          {"IBM943", Encoding::cp932},       {"CSIBM943", Encoding::cp932},
    {"SJISOPEN", Encoding::cp932},       {"SJISWIN", Encoding::cp932},      {"SHIFTJIS", Encoding::shift_jis},
    {"SJIS", Encoding::shift_jis},       {"CSSHIFTJIS", Encoding::shift_jis}, {"MSKANJI", Encoding::shift_jis},
    {"SHIFTJISX0213", Encoding::shift_jis}, {"IBM932", Encoding::shift_jis}, {"CSIBM932", Encoding::shift_jis},
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The codeset in upper case without - and _, or false when it is longer
// than any name compared with it.
bool normalized(std::string_view codeset, char (&name)[32], std::size_t& length) {
    length = 0;
    for (char c : codeset) {
        if (c == '-' || c == '_') continue;
        if (length == sizeof name) return false;
        name[length++] = upper(c);
    }
    return true;
}

}  // namespace

std::optional<Encoding> shift_jis_encoding(std::string_view codeset) {
    char name[32];
    std::size_t length = 0;
    if (!normalized(codeset, name, length)) return std::nullopt;
    for (const Member& m : family)
        if (m.name == std::string_view(name, length)) return m.encoding;
    return std::nullopt;
}

bool named_ascii_or_utf8(std::string_view locale) {
    if (locale == "C" || locale == "POSIX") return true;
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    // language_TERRITORY.codeset@modifier
    const std::string_view codeset = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    char name[32];
    std::size_t length = 0;
    return normalized(codeset, name, length) && std::string_view(name, length) == "UTF8";
}

}  // namespace quelvane::console
