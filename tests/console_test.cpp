// What the console layer decides from what it is given: the locale's
// character set, the bytes of a key press, and keys it has to echo itself.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/codeset.h"
#include "console/echo.h"
#include "console/encoding.h"
#include "console/keys.h"

namespace {

using quelvane::console::Encoding;

// An empty encoding means the name lies outside the Shift_JIS family, so the lookup must return no
// value for it rather than fall back on one of the two.
struct CodesetCase {
    const char* codeset;
    std::optional<Encoding> encoding;
};

constexpr auto cp932 = Encoding::cp932;
constexpr auto strict = Encoding::shift_jis;

// Both cases of a name stand here because letter case must not matter. Digits alone do not decide:
// IBM-943 is code page 932, yet IBM-932 is the strict set. The overlong last name begins with
// SJIS-WIN, so a lookup that matched a prefix, or cut the name to fit a buffer, would wrongly
// accept it.
const CodesetCase codesets[] = {
    // Code page 932 and its names: the NEC row, ≡ at 0x8791.
    {"WINDOWS-31J", cp932}, {"windows-31j", cp932}, {"CSWINDOWS31J", cp932}, {"CP932", cp932},
    {"MS932", cp932}, {"IBM-943", cp932}, {"IBM943", cp932}, {"CSIBM943", cp932}, {"SJIS-OPEN", cp932},
    {"SJIS-WIN", cp932},
    // JIS X 0208 (and JIS X 0213, which has no 0x8791): ≡ at 0x81DF.
    {"SHIFT_JIS", strict}, {"Shift_JIS", strict}, {"SHIFT-JIS", strict}, {"SJIS", strict},
    {"CSSHIFTJIS", strict}, {"MS_KANJI", strict}, {"SHIFT_JISX0213", strict}, {"IBM-932", strict},
    {"CSIBM932", strict},
    // Not of the family.
    {"EUC-JP", std::nullopt}, {"EUC-JISX0213", std::nullopt}, {"UTF-8", std::nullopt},
    {"ANSI_X3.4-1968", std::nullopt}, {"ISO-2022-JP", std::nullopt}, {"", std::nullopt},
    {"SJIS-WIN-AND-MUCH-MORE-THAN-ANY-NAME-HAS", std::nullopt},
};

TEST(Codeset, TheShiftJisFamilyByName) {
    for (const CodesetCase& c : codesets) EXPECT_EQ(quelvane::console::shift_jis_encoding(c.codeset), c.encoding) << c.codeset;
}

TEST(Codeset, LocaleNamesThatSettleTheCharacterSet) {
    struct Case {
        const char* locale;
        bool settled;
    };
    // The character set counts only after a dot, and a modifier after it is ignored:
    // ja_JP.utf8@cjknarrow is settled, ja_JP@UTF-8 and a bare UTF-8 are not. The set's spelling is
    // loose (utf8, UTF_8), but the locale name C is not, so a lower-case c stays unsettled.
    const Case cases[] = {
        {"C", true}, {"POSIX", true}, {"C.UTF-8", true}, {"C.utf8", true}, {"en_US.UTF-8", true},
        {"ja_JP.utf8@cjknarrow", true}, {"de_DE.UTF_8", true},
        // Only loading them tells.
        {"ja_JP", false}, {"ja_JP.SJIS", false}, {"ja_JP.CP932", false}, {"ja_JP.UTF-16", false},
        {"ja_JP.eucJP", false}, {"ja_JP@UTF-8", false}, {"UTF-8", false}, {"", false}, {"c", false},
        {"xx.UTF-8-AND-MUCH-MORE-THAN-ANY-NAME-HAS", false},
    };
    for (const Case& c : cases) EXPECT_EQ(quelvane::console::named_ascii_or_utf8(c.locale), c.settled) << c.locale;
}

std::string encoded(char32_t ch, quelvane::console::Mode mode) {
    char bytes[quelvane::console::max_encoded];
    // encode fills the buffer before the string is constructed from it, and its result marks where
    // the string ends, so no terminating zero is needed.
    return {bytes, quelvane::console::encode(ch, mode, bytes)};
}

TEST(Codeset, OnlyIdenticalToDiffersBetweenCodePage932AndShiftJis) {
    EXPECT_EQ(encoded(U'≡', {Encoding::cp932, false}), "\x87\x91");
    EXPECT_EQ(encoded(U'≡', {Encoding::shift_jis, false}), "\x81\xdf");
    // These are compared between the two encodings, not with fixed bytes; only ≡ above is pinned
    // to its exact codes.
    for (char32_t ch : {U'─', U'┌', U'｜', U'～', U'Ω', U'〉', U'A'})
        EXPECT_EQ(encoded(ch, {Encoding::shift_jis, false}), encoded(ch, {Encoding::cp932, false}));
}

struct KeyCase {
    const char* what;
    std::string burst;
    bool character;
};

// A burst counts as soon as one part of it is a character, so an arrow with a letter before or
// after it is true while three arrows are false. An unfinished sequence counts too: ESC [ alone is
// Alt+[, but ESC [ A is Up. In ESC [ [ A the second bracket must not end the sequence, or the A
// left over would count as a letter.
const KeyCase keys[] = {
    {"a letter", "k", true},
    {"Enter", "\r", true},
    {"Enter as a line feed", "\n", true},
    {"Space", " ", true},
    {"Tab", "\t", true},
    {"Backspace", "\x7f", true},
    {"Ctrl-H", "\x08", true},
    {"Escape alone", "\x1b", true},
    {"Escape twice", "\x1b\x1b", true},
    {"Alt+x", "\x1bx", true},
    {"Alt+[", "\x1b[", true},
    {"Alt+O", "\x1bO", true},
    {"a UTF-8 character", "\xc3\xa9", true},
    {"a wide character", "\xe3\x81\x82", true},
    {"Up", "\x1b[A", false},
    {"Down in application mode", "\x1bOB", false},
    {"Home", "\x1b[H", false},
    {"Home, VT220", "\x1b[1~", false},
    {"End in application mode", "\x1bOF", false},
    {"Page Up", "\x1b[5~", false},
    {"Page Down", "\x1b[6~", false},
    {"Insert", "\x1b[2~", false},
    {"Delete", "\x1b[3~", false},
    {"F1", "\x1bOP", false},
    {"F1 on the Linux console", "\x1b[[A", false},
    {"F5", "\x1b[15~", false},
    {"F12", "\x1b[24~", false},
    {"Ctrl+Right", "\x1b[1;5C", false},
    {"Shift+F5", "\x1b[15;2~", false},
    {"Alt+Up as ESC and the arrow", "\x1b\x1b[A", false},
    {"Up held down", "\x1b[A\x1b[A\x1b[A", false},
    {"Up then a letter", "\x1b[Aq", true},
    {"a letter then Up", "q\x1b[A", true},
    {"an arrow cut short", "\x1b[1;", true},
};

TEST(Keys, OnlyKeysThatProduceACharacterCount) {
    for (const KeyCase& k : keys) EXPECT_EQ(quelvane::console::produces_character(k.burst), k.character) << k.what;
}

// The line is the edited input, while shown is what goes to the screen, including the bytes that
// rub characters out.
struct EchoCase {
    const char* what;
    std::string keys;
    std::string line;
    std::string shown;
};

// Erasing works by character in the line but by column on the screen: the two bytes of é take one
// "\b \b", while ^A takes two. Neither erase nor kill crosses a line end, so killing after "1\n23"
// removes only 23. Literals such as "\x7f" "3" are split because a hex escape would otherwise
// swallow the digit.
const EchoCase echoes[] = {
    {"plain digits", "1 2", "1 2", "1 2"},
    {"a line end", "1\n2", "1\n2", "1\r\n2"},
    {"erase", "12\x7f" "3", "13", "12\b \b3"},
    {"erase at the start of the line does nothing", "1\n\x7f" "2", "1\n2", "1\r\n2"},
    {"erase a whole UTF-8 character", "1\xc3\xa9\x7f", "1", "1\xc3\xa9\b \b"},
    {"a control character", "1\x01", "1\x01", "1^A"},
    {"erase a control character", "\x01\x7f", "", "^A\b \b\b \b"},
    {"kill the line", "1\n23\x15" "4", "1\n4", "1\r\n23\b \b\b \b4"},
};

TEST(Echo, KeysAreEditedAndShownAsTheTerminalWould) {
    for (const EchoCase& e : echoes) {
        const quelvane::console::Typed typed = quelvane::console::edit(e.keys, {});
        EXPECT_EQ(typed.line(), e.line) << e.what;
        EXPECT_EQ(typed.shown(), e.shown) << e.what;
    }
}

TEST(Echo, FollowsTheTerminalsSettings) {
    quelvane::console::LineEditing silent;
    // Turning echo off silences the output only; the erase still edits the line, leaving 1 of 12.
    silent.echo = false;
    EXPECT_EQ(quelvane::console::edit("12\x7f", silent).shown(), "");
    EXPECT_EQ(quelvane::console::edit("12\x7f", silent).line(), "1");
    quelvane::console::LineEditing raw_output;
    raw_output.newline_as_crlf = false;
    raw_output.control_as_caret = false;
    raw_output.erase = 0x08;
    // With erase moved to 0x08, DEL enters the line as an ordinary character and is shown as its
    // own byte. The final 0x08 then removes it with a single "\b \b", since without caret notation
    // it is not two columns wide.
    const quelvane::console::Typed typed = quelvane::console::edit("1\n\x01\x7f\x08", raw_output);
    EXPECT_EQ(typed.shown(), "1\n\x01\x7f\b \b");  // DEL is no erase here, Ctrl-H is
    EXPECT_EQ(typed.line(), "1\n\x01");
}

}  // namespace
