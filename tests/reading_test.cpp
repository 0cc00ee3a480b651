// Number reading from a stream of lines: what each answer reads as, and what
// it leaves for the next question.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "console/input.h"
#include "console/source.h"

namespace {

using quelvane::console::Answer;

// The text stays alive as long as the stream that reads it.
struct Input {
    // The stream reads the member's bytes in place, hence this->text: the parameter of the same
    // name has been moved from. Empty text gets an empty temporary file, because fmemopen may
    // refuse a size of zero.
    explicit Input(std::string text)
        : text(std::move(text)), file(this->text.empty() ? std::tmpfile() : fmemopen(this->text.data(), this->text.size(), "r")) {
        quelvane::console::read_from(file);
    }
    // The reader goes back to stdin before the file is closed, so it is never left with a closed
    // stream, even when a failed ASSERT leaves the test early.
    ~Input() {
        quelvane::console::read_from(stdin);
        std::fclose(file);
    }
    // A copy would close the same file a second time.
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Takes all that is left from the reader's current source, so it has to come after the reads
    // under test. It is static because that source belongs to the console, not to this object.
    static std::string rest() {
        std::string left;
        while (quelvane::console::peek() != quelvane::console::end_of_input) {
            left += static_cast<char>(quelvane::console::peek());
            quelvane::console::advance();
        }
        return left;
    }

    // Declared before file, and so initialised first, as the stream is opened on its bytes.
    std::string text;
    std::FILE* file;
};

constexpr float inf = std::numeric_limits<float>::infinity();

struct RealCase {
    std::string input;
    Answer answer;
    // Compared only when the answer is a number.
    float value;
    std::string rest;
};

std::string digits(int count, char digit) { return std::string(count, digit); }

// The rest shows how far each read went. An exponent without digits is given back whole, so "1e+"
// leaves "e+", while a sign is used up even when no number follows: "+.e5" leaves ".e5". The long
// runs of digits check that no digit is lost: 16777217 alone is a tie and rounds down, but a 1
// after 200 more zeros lifts it to 16777218.
const RealCase real_cases[] = {
    {"2.5", Answer::number, 2.5f, ""},
    {"  \t\r\n\n 7\n", Answer::number, 7.0f, "\n"},
    {".5 10", Answer::number, 0.5f, " 10"},
    {"5.", Answer::number, 5.0f, ""},
    {"-.5e-3", Answer::number, -0.0005f, ""},
    {"+12E2x", Answer::number, 1200.0f, "x"},
    {"1e", Answer::number, 1.0f, "e"},
    {"1e+\n", Answer::number, 1.0f, "e+\n"},
    {"1e-x", Answer::number, 1.0f, "e-x"},
    {"1,5", Answer::number, 1.0f, ",5"},
    {"0x10", Answer::number, 0.0f, "x10"},
    {".", Answer::not_a_number, 0.0f, "."},
    {"-", Answer::not_a_number, 0.0f, ""},
    {"+.e5", Answer::not_a_number, 0.0f, ".e5"},
    {"inf", Answer::not_a_number, 0.0f, "inf"},
    {"nan", Answer::not_a_number, 0.0f, "nan"},
    {"abc 5\n", Answer::not_a_number, 0.0f, "abc 5\n"},
    {"", Answer::end, 0.0f, ""},
    {" \n\r\n\t", Answer::end, 0.0f, ""},
    // Correct rounding to single precision, at its edges.
    {"0.1", Answer::number, 0.1f, ""},
    {"16777217", Answer::number, 16777216.0f, ""},  // a tie goes to even
    {"16777217." + digits(200, '0') + "1", Answer::number, 16777218.0f, ""},
    {"16777216.9999999999", Answer::number, 16777216.0f, ""},
    {"123456789012345678901234567890", Answer::number, 1.2345679e29f, ""},
    {"3.4028235e38", Answer::number, std::numeric_limits<float>::max(), ""},
    {"3.40282357e38", Answer::number, inf, ""},
    {"1e39", Answer::number, inf, ""},
    {"-1e39", Answer::number, -inf, ""},
    {"1" + digits(400, '0'), Answer::number, inf, ""},
    {"1e99999999999999999999", Answer::number, inf, ""},
    {"1e-45", Answer::number, std::numeric_limits<float>::denorm_min(), ""},
    {"1e-40", Answer::number, 1e-40f, ""},
    {"1e-46", Answer::number, 0.0f, ""},
    {"0." + digits(400, '0') + "1", Answer::number, 0.0f, ""},
    {"1e-99999999999999999999", Answer::number, 0.0f, ""},
    {digits(100000, '0') + "42", Answer::number, 42.0f, ""},
};

TEST(Reading, Reals) {
    for (const RealCase& x : real_cases) {
        // One input is over 100,000 characters long, so messages show only its start.
        const std::string shown = x.input.substr(0, 40);
        Input input(x.input);
        float value = 0.0f;
        ASSERT_EQ(quelvane::console::read_real(value), x.answer) << shown;
        if (x.answer == Answer::number) {
            EXPECT_EQ(value, x.value) << shown;
            // Zeros of either sign compare equal, so the sign needs a check of its own.
            EXPECT_EQ(std::signbit(value), std::signbit(x.value)) << shown;
        }
        EXPECT_EQ(Input::rest(), x.rest) << shown;
    }
}

struct IntegerCase {
    std::string input;
    Answer answer;
    int value;
    std::string rest;
};

// Reading stops at the first character that cannot belong to an integer, so "2.5" gives 2 and
// leaves ".5" to the next read. 65537 and -65535 would both turn into 1 if cut to 16 bits.
const IntegerCase integer_cases[] = {
    {"2.5", Answer::number, 2, ".5"},
    {"1 1 4\n", Answer::number, 1, " 1 4\n"},
    {"\n\n  -3\n", Answer::number, -3, "\n"},
    {"+4", Answer::number, 4, ""},
    {"0004", Answer::number, 4, ""},
    {"65537", Answer::number, 65537, ""},
    {"-65535", Answer::number, -65535, ""},
    {digits(50, '9'), Answer::number, 1000000, ""},  // saturates, never wraps
    {"--4", Answer::not_a_number, 0, "-4"},
    {"x1", Answer::not_a_number, 0, "x1"},
    {"1e3", Answer::number, 1, "e3"},
    {"", Answer::end, 0, ""},
};

TEST(Reading, Integers) {
    for (const IntegerCase& x : integer_cases) {
        const std::string shown = x.input.substr(0, 40);
        Input input(x.input);
        int value = 0;
        ASSERT_EQ(quelvane::console::read_integer(value), x.answer) << shown;
        if (x.answer == Answer::number) {
            EXPECT_EQ(value, x.value) << shown;
        }
        EXPECT_EQ(Input::rest(), x.rest) << shown;
    }
}

// The failed read leaves "abc 2" in place, and discarding takes it with its carriage return and
// one newline. The empty line after it must survive as an answer of its own.
TEST(Reading, DiscardingALineKeepsTheNext) {
    Input input("abc 2\r\n\n5 6");
    int value = 0;
    EXPECT_EQ(quelvane::console::read_integer(value), Answer::not_a_number);
    quelvane::console::discard_line();
    EXPECT_EQ(Input::rest(), "\n5 6");
}

// No newline follows the x, so discarding has to stop at the end of input, and the next read
// reports the end instead of failing on the x again.
TEST(Reading, DiscardingAtTheEndOfInputEnds) {
    Input input("x");
    int value = 0;
    EXPECT_EQ(quelvane::console::read_integer(value), Answer::not_a_number);
    quelvane::console::discard_line();
    EXPECT_EQ(quelvane::console::read_integer(value), Answer::end);
}

}  // namespace

namespace {

struct ReplyCase {
    std::string input;
    std::string rest;  // what the answers read after position reports are dropped
};

// A report is an escape, "[", row, ";", column and "R". It may stand in the middle of an answer,
// whose parts then join: "1", report, "2" reads as 12. Anything that fails to match is handed on
// unchanged, and a second escape can still start a report, so of two escapes the first stays.
const ReplyCase reply_cases[] = {
    {"\x1b[7;3R1 2\n", "1 2\n"},
    {"1\x1b[12;80R2\n", "12\n"},
    {"\x1b[7;3R\x1b[8;2R\n", "\n"},
    {"\x1b[A1\n", "\x1b[A1\n"},            // an arrow key is not a report
    {"\x1b[7;R\n", "\x1b[7;R\n"},          // nor is a report without its column
    {"\x1b[123456;3R\n", "\x1b[123456;3R\n"},
    {"\x1b\x1b[7;3R", "\x1b"},
    {"x\x1b[7", "x\x1b[7"},                // cut short by the end of input
};

TEST(Reading, PositionReportsAmongTheAnswersAreDropped) {
    for (const ReplyCase& x : reply_cases) {
        Input input(x.input);
        // Asked for anew with each input, once Input has made it the source.
        quelvane::console::drop_replies_from_input();
        // The message leaves out the first byte, often an escape. substr(1) throws on an empty
        // string, so a case needs at least one byte of input.
        EXPECT_EQ(Input::rest(), x.rest) << x.input.substr(1);
    }
}

// Run after the test above in the same process, this also shows that the dropping does not carry
// over to a new source.
TEST(Reading, PositionReportsStayWhenNotAsked) {
    Input input("\x1b[7;3R1\n");
    EXPECT_EQ(Input::rest(), "\x1b[7;3R1\n");
}

}  // namespace
