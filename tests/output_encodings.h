// The output modes a test runs the program in, as parameters of one test
// body: each with its environment, how the texts of texts.h and the golden
// files become its bytes, and the locale it needs. Their names end up in the
// tests' names, which CI's Wine run filters by: a pipe gets UTF-8 there, so
// every mode of another character set has CodePage932 or ShiftJis in its name.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "encodings.h"
#include "locales.h"
#include "process.h"

namespace test {

inline std::string as_it_is(std::string_view utf8) { return std::string(utf8); }

struct OutputEncoding {
    const char* name;  // a test name's last part
    Environment environment;
    // The drawing, written in plain UTF-8, in the bytes of this mode.
    std::string (*drawn)(std::string_view utf8);
    // Any other text: what is typed, messages, the tables for files.
    std::string (*written)(std::string_view utf8);
    int ambiguous_columns;  // in the drawing, on the terminal this mode is for
    bool double_byte;       // every character as many columns as it has bytes
    const char* locale;     // the environment's locale, when it may be missing
    const char* charmap;    // to make that locale with localedef
};

// Columns a line of the drawing takes on the terminal.
inline int drawn_columns(const OutputEncoding& e, std::string_view line) {
    return e.double_byte ? static_cast<int>(line.size()) : columns(line, e.ambiguous_columns);
}

// Columns a line of text for files takes: every UTF-8 character one, since no
// terminal is known to draw it.
inline int written_columns(const OutputEncoding& e, std::string_view line) {
    return e.double_byte ? static_cast<int>(line.size()) : columns(line, 1);
}

inline const OutputEncoding utf8_wide = {
    "Utf8Wide", {"LC_ALL=C.UTF-8", "QUELVANE_AMBIWIDTH=2"}, as_it_is, as_it_is, 2, false, nullptr, nullptr};
// Unsaid, ambiguous characters are taken as one column.
inline const OutputEncoding utf8_narrow = {"Utf8Narrow", {"LC_ALL=C.UTF-8"}, filled, as_it_is, 1, false, nullptr,
                                           nullptr};
inline const OutputEncoding utf8_narrow_said = {
    "Utf8NarrowSaid", {"LC_ALL=C.UTF-8", "QUELVANE_AMBIWIDTH=1"}, filled, as_it_is, 1, false, nullptr, nullptr};
inline const OutputEncoding cp932 = {"CodePage932", {"LC_ALL=ja_JP.CP932"}, to_cp932, to_cp932, 2, true,
                                     "ja_JP.CP932", "WINDOWS-31J"};
// The setting does not matter there: every double-byte character is two columns.
inline const OutputEncoding cp932_narrow_said = {"CodePage932NarrowSaid",
                                                 {"LC_ALL=ja_JP.CP932", "QUELVANE_AMBIWIDTH=1"},
                                                 to_cp932,
                                                 to_cp932,
                                                 2,
                                                 true,
                                                 "ja_JP.CP932",
                                                 "WINDOWS-31J"};
inline const OutputEncoding shift_jis = {"ShiftJis", {"LC_ALL=ja_JP.SJIS"}, to_shift_jis, to_shift_jis, 2, true,
                                         "ja_JP.SJIS", "SHIFT_JIS"};

inline std::string encoding_name(const testing::TestParamInfo<OutputEncoding>& info) { return info.param.name; }

// For GoogleTest's messages, which would otherwise dump the bytes.
inline void PrintTo(const OutputEncoding& e, std::ostream* out) { *out << e.name; }

}  // namespace test

#define SKIP_WITHOUT_LOCALE_OF(encoding) SKIP_WITHOUT_LOCALE((encoding).locale, (encoding).charmap)
