#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/output.h"
#include "console/terminal.h"

namespace quelvane::console {

namespace {

// Character sets of the Shift_JIS family, upper case without - and _.
constexpr std::string_view shift_jis_family[] = {"WINDOWS31J", "CP932",   "MSKANJI",      "SHIFTJIS",
                                                 "SJIS",       "IBM943",  "SHIFTJISX0213", "CSSHIFTJIS",
                                                 "CSWINDOWS31J", "MS932", "IBM932"};

bool is_shift_jis(const char* codeset) {
    char name[32];
    std::size_t length = 0;
    for (const char* c = codeset; *c != '\0' && length < sizeof name; ++c) {
        if (*c == '-' || *c == '_') continue;
        name[length++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    for (std::string_view member : shift_jis_family)
        if (member == std::string_view(name, length)) return true;
    return false;
}

// QUELVANE_AMBIWIDTH=2: the terminal draws ambiguous characters two columns
// wide, so they need no filler.
bool ambiguous_drawn_wide() {
    const char* setting = std::getenv("QUELVANE_AMBIWIDTH");
    return setting != nullptr && std::strcmp(setting, "2") == 0;
}

}  // namespace

void start() {
    std::setlocale(LC_ALL, "");
    if (is_shift_jis(nl_langinfo(CODESET))) {
        set_mode({Encoding::cp932, false});
        return;
    }
    set_mode({Encoding::utf8, !ambiguous_drawn_wide()});
}

void wait_for_key() {}

}  // namespace quelvane::console
