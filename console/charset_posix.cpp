#include "console/charset_posix.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>

#include "console/codeset.h"

namespace quelvane::console {

namespace {

// The locale the character set comes from, by the usual order of the variables.
std::string_view ctype_locale_name() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
    return "C";
}

}  // namespace

std::optional<DoubleByte> double_byte_locale() {
    // Loading a locale costs more time and memory than a whole design; most
    // names settle the question without it.
    if (named_ascii_or_utf8(ctype_locale_name())) return std::nullopt;
    // Only the character set matters: numbers are read and written by the
    // program itself, the same in every locale.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (const auto encoding = shift_jis_encoding(codeset)) return DoubleByte{*encoding, codeset};
    return std::nullopt;
}

bool is_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::optional<std::string> in_locale_charset(std::string_view text) {
    // As the name says where it settles the question: a UTF-8 locale that
    // is not installed is still what the terminal shows.
    const std::string_view name = ctype_locale_name();
    if (name == "C" || name == "POSIX") return is_ascii(text) ? std::optional<std::string>(text) : std::nullopt;
    if (named_ascii_or_utf8(name)) return std::string(text);
    std::setlocale(LC_CTYPE, "");
    return converted(text, nl_langinfo(CODESET), "UTF-8");
}

std::optional<std::string> converted(std::string_view text, const char* to, const char* from) {
    iconv_t conversion = iconv_open(to, from);
    if (conversion == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Room for the longest growth between the sets in question (UTF-8 from
    // double bytes): three bytes a byte.
    std::string out(text.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(text.data());
    char* into = out.data();
    std::size_t in_left = text.size(), out_left = out.size();
    const bool done = iconv(conversion, &in, &in_left, &into, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(conversion);
    if (!done) return std::nullopt;
    out.resize(static_cast<std::size_t>(into - out.data()));
    return out;
}

}  // namespace quelvane::console
