// Values as they are written on a command line, and what they read as.
#include <gtest/gtest.h>

#include <limits>

#include "command/values.h"

namespace {

using quelvane::read_value;
using quelvane::Unit;
using Status = quelvane::Value::Status;

// One row of the table: a text, the unit it is read for, and what should come of it. The value
// counts only where the status is valid; the 0 in the other rows is a filler that is not compared.
struct Spelling {
    const char* text;
    Unit unit;
    Status status;
    float value;
};

// Short names for the columns of the table below. The same text can read differently by unit:
// "4R7" is 4.7 as ohms but no value as farads or hertz.
constexpr Unit hz = Unit::hertz, ohm = Unit::ohm, farad = Unit::farad;
// Here zero is a status, not a number, and "-0" has it too. The sign is judged before the size:
// "-1e-50" is not_positive although it is too small for a float, while "1e-50" is beyond. That
// last status covers both ends of the range.
constexpr Status valid = Status::valid, bad = Status::not_a_value, zero = Status::zero, not_positive = Status::not_positive,
                 beyond = Status::beyond;

// Some rows sit on an edge. 16777217 is 2^24 + 1, halfway between two floats, and goes to the even
// one, 16777216; the same number with a distant 1 after the point lies above halfway and must go
// up, which a reading rounded to double first would miss. 3.4028235e38 still rounds to the largest
// float and 3.4028236e38 no longer does. "1e36T" is 1e48, so the range is judged after the prefix
// is applied, not on the digits alone.
const Spelling spellings[] = {
    // Plain numbers, prefixes and units.
    {"1500", hz, valid, 1500.0f},
    {"1.5k", hz, valid, 1500.0f},
    {"1.5kHz", hz, valid, 1500.0f},
    {"1.5 kHz", hz, valid, 1500.0f},
    {"1.5khz", hz, valid, 1500.0f},
    {"1500Hz", hz, valid, 1500.0f},
    {"1.5e3", hz, valid, 1500.0f},
    {"1.5E3Hz", hz, valid, 1500.0f},
    {".5k", hz, valid, 500.0f},
    {"5.", hz, valid, 5.0f},
    {"+2k", hz, valid, 2000.0f},
    {"2M", hz, valid, 2.0e6f},
    {"2MHz", hz, valid, 2.0e6f},
    {"2m", hz, valid, 2.0e-3f},
    {"2mHz", hz, valid, 2.0e-3f},
    {"1G", hz, valid, 1.0e9f},
    {"10k", ohm, valid, 1.0e4f},
    {"10K", ohm, valid, 1.0e4f},
    {"10kΩ", ohm, valid, 1.0e4f},
    {"10kΩ", ohm, valid, 1.0e4f},  // the ohm sign
    {"10kohm", ohm, valid, 1.0e4f},
    {"10 kohms", ohm, valid, 1.0e4f},
    {"470", ohm, valid, 470.0f},
    {"470Ω", ohm, valid, 470.0f},
    {"1.5M", ohm, valid, 1.5e6f},
    {"1T", ohm, valid, 1.0e12f},
    {"4.7n", farad, valid, 4.7e-9f},
    {"4.7nF", farad, valid, 4.7e-9f},
    {"4.7nf", farad, valid, 4.7e-9f},
    {"470p", farad, valid, 470e-12f},
    {"470pF", farad, valid, 470e-12f},
    {"2.2u", farad, valid, 2.2e-6f},
    {"2.2µ", farad, valid, 2.2e-6f},   // the micro sign
    {"2.2μF", farad, valid, 2.2e-6f},  // the Greek letter
    {"1F", farad, valid, 1.0f},
    {"100m", farad, valid, 0.1f},
    // The marking code: the prefix, or R, stands for the point.
    {"4k7", ohm, valid, 4700.0f},
    {"4K7", ohm, valid, 4700.0f},
    {"1M5", ohm, valid, 1.5e6f},
    {"4R7", ohm, valid, 4.7f},
    {"R47", ohm, valid, 0.47f},
    {"4k7Ω", ohm, valid, 4700.0f},
    {"2n2", farad, valid, 2.2e-9f},
    {"4p7", farad, valid, 4.7e-12f},
    {"1u5F", farad, valid, 1.5e-6f},
    {"1k5", hz, valid, 1500.0f},
    {"k47", ohm, valid, 470.0f},
    {"100R", ohm, valid, 100.0f},
    {"10R", ohm, valid, 10.0f},
    {"470R", ohm, valid, 470.0f},
    {"1R0", ohm, valid, 1.0f},
    {"4r7", ohm, valid, 4.7f},
    {"1M0", ohm, valid, 1.0e6f},
    {"4n7", farad, valid, 4.7e-9f},
    {"2u2", farad, valid, 2.2e-6f},
    {"2µ2", farad, valid, 2.2e-6f},
    {"2μ2F", farad, valid, 2.2e-6f},
    {"100p", farad, valid, 100e-12f},
    // Prefix letters in either case, but for m and M.
    {"0.1U", farad, valid, 0.1e-6f},
    {"2U2", farad, valid, 2.2e-6f},
    {"2.2UF", farad, valid, 2.2e-6f},
    {"4N7", farad, valid, 4.7e-9f},
    {"100P", farad, valid, 100e-12f},
    {"100PF", farad, valid, 100e-12f},
    {"1MF", farad, valid, 1.0e6f},
    {"1mF", farad, valid, 1.0e-3f},
    {"1g", hz, valid, 1.0e9f},
    {"1tHz", hz, valid, 1.0e12f},
    {"10KOHM", ohm, valid, 1.0e4f},
    // One space before the prefix or the unit.
    {"1.5k Hz", hz, valid, 1500.0f},
    {"1k5 Hz", hz, valid, 1500.0f},
    {"1.5 Hz", hz, valid, 1.5f},
    {"10k Ω", ohm, valid, 1.0e4f},
    {"4k7 ohms", ohm, valid, 4700.0f},
    {"4R7 Ω", ohm, valid, 4.7f},
    {"100 Ω", ohm, valid, 100.0f},
    {"4.7n F", farad, valid, 4.7e-9f},
    {"2u2 F", farad, valid, 2.2e-6f},
    {"1e3 Hz", hz, valid, 1000.0f},
    // Correct rounding to single precision.
    {"0.1", hz, valid, 0.1f},
    {"16777217", hz, valid, 16777216.0f},
    {"16777217.000000000000000000000000000000000000000000001", hz, valid, 16777218.0f},
    {"3.4028235e38", hz, valid, std::numeric_limits<float>::max()},
    // Not values, or not of this unit.
    {"", hz, bad, 0},
    {"abc", hz, bad, 0},
    {"k", hz, bad, 0},
    {".", hz, bad, 0},
    {"1e", hz, bad, 0},
    {"1.5.5", hz, bad, 0},
    {"10kΩ", hz, bad, 0},
    {"10kHz", ohm, bad, 0},
    {"4.7nF", ohm, bad, 0},
    {"10kΩ", farad, bad, 0},
    {"4R7", farad, bad, 0},
    {"4R7", hz, bad, 0},
    {"4k7k", ohm, bad, 0},
    {"4.7k7", ohm, bad, 0},
    {"10kk", ohm, bad, 0},
    {"1x", hz, bad, 0},
    {"1 k", hz, valid, 1000.0f},
    {"1  k", hz, bad, 0},
    {"inf", hz, bad, 0},
    {"nan", hz, bad, 0},
    {"0x10", hz, bad, 0},
    {"1,5k", hz, bad, 0},
    {"--5", hz, bad, 0},
    {"1.5 k Hz", hz, bad, 0},
    {"1.5k  Hz", hz, bad, 0},
    {"1.5  Hz", hz, bad, 0},
    {"1.5 ", hz, bad, 0},
    {"1.5k ", hz, bad, 0},
    {"1k5 ", hz, bad, 0},
    {" 1.5k", hz, bad, 0},
    {"4 k7", ohm, bad, 0},
    {"4k 7", ohm, bad, 0},
    {"R", ohm, bad, 0},
    {"RR", ohm, bad, 0},
    {"4R7R", ohm, bad, 0},
    {"1R5k", ohm, bad, 0},
    {"1.5R", ohm, bad, 0},
    {"100R", farad, bad, 0},
    {"100R", hz, bad, 0},
    {"1mm", hz, bad, 0},
    {"2MU", farad, bad, 0},
    // Numbers, but not positive and finite.
    {"0", hz, zero, 0},
    {"0.000", ohm, zero, 0},
    {"-0", ohm, zero, 0},
    {"-5", hz, not_positive, 0},
    {"-4k7", ohm, not_positive, 0},
    {"-1e-50", hz, not_positive, 0},
    // Too small or too large for single precision.
    {"1e-50", hz, beyond, 0},
    {"1e-99999999999999999999", hz, beyond, 0},
    {"1e39", hz, beyond, 0},
    {"3.4028236e38", hz, beyond, 0},
    {"1e36T", hz, beyond, 0},
    {"1e99999999999999999999", hz, beyond, 0},
};

// Each row is read on its own and checked with EXPECT, so one failure does not hide those after
// it; the quotes in the message make a leading or trailing space visible.
TEST(Values, HowEachSpellingReads) {
    for (const Spelling& s : spellings) {
        const quelvane::Value v = read_value(s.text, s.unit);
        EXPECT_EQ(v.status, s.status) << "'" << s.text << "'";
        // For the other statuses nothing is asked of base, so a caller has to look at the status
        // first.
        if (s.status == valid) {
            // Compared exactly, not within a tolerance: the literals in the table are the floats
            // nearest to their decimals, so "470p" has to give the same float as 470e-12f. Scaling
            // an already rounded 470 by a rounded 1e-12 in single precision could land on a
            // neighbour and fail.
            EXPECT_EQ(v.base, s.value) << "'" << s.text << "'";
        }
    }
}

}  // namespace
