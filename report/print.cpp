/*
 * Writes a format to the console from left to right, consuming its front until nothing is left.
 * The front is either one of two exact field spellings, replaced by a number, or text up to the
 * next percent sign, passed through unchanged. Numbers are formed as ASCII and widened to the
 * console's characters on the way out.
 */
#include "report/print.h"

#include <charconv>

#include "console/output.h"

namespace quelvane {

namespace {

constexpr std::u32string_view value_field = U"%6.2f%c";
constexpr std::u32string_view index_field = U"%d";

// Room for any float in fixed notation, the largest included.
constexpr std::size_t longest_number = 64;

// Text in the program's characters from ASCII digits.
void write_ascii(const char* first, const char* last) {
    char32_t text[longest_number];
    std::size_t length = 0;
    for (const char* c = first; c != last && length < longest_number; ++c)
        text[length++] = static_cast<unsigned char>(*c);
    console::write({text, length});
}

// "%6.2f%c": two decimals of the exact value, right-aligned in six columns.
void write_value(Scaled v) {
    char digits[longest_number];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<double>(v.tm),
                                   std::chars_format::fixed, 2).ptr;
    // 4.7 gives "4.70", four characters, so two spaces go first; a number longer than six is
    // written whole and pushes the rest of the row right.
    for (auto width = end - digits; width < 6; ++width) console::write(U" ");
    write_ascii(digits, end);
    write_ascii(&v.u, &v.u + 1);
}

void write_index(int index) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    write_ascii(digits, end);
}

}  // namespace

void print(std::u32string_view format, Scaled first, Scaled second, int index) {
    const Scaled values[] = {first, second};
    int next = 0;
    while (!format.empty()) {
        if (format.starts_with(value_field) && next < 2) {
            write_value(values[next++]);
            format.remove_prefix(value_field.size());
        } else if (format.starts_with(index_field)) {
            write_index(index);
            format.remove_prefix(index_field.size());
        } else {
            // Searching from 1 steps over a percent sign at the front that began no field, so the
            // loop still advances; when no other follows, the rest goes out at once. A third value
            // field ends up here and is printed as it stands.
            const auto field = format.find(U'%', 1);
            const auto text = format.substr(0, field);
            console::write(text);
            format.remove_prefix(text.size());
        }
    }
}

}  // namespace quelvane
