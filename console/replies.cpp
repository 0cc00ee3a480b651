/*
 * Recognizes a report as a state machine: part_ says what the next byte may be, and take moves it
 * on. A Reply serves for one report, as nothing sets it back; row and column are meant to be read
 * after done.
 */
#include "console/replies.h"

namespace quelvane::console {

namespace {
// More digits than any screen has rows or columns: not a report.
constexpr int most_digits = 5;
}

Reply::Step Reply::take(char byte) {
    const bool digit = byte >= '0' && byte <= '9';
    switch (part_) {
        case Part::escape:
            if (byte != '\x1b') return Step::not_a_reply;
            part_ = Part::bracket;
            return Step::more;
        case Part::bracket:
            if (byte != '[') return Step::not_a_reply;
            part_ = Part::row;
            return Step::more;
        case Part::row:
            // A sixth digit falls through to the test below and is rejected, so numbers stay
            // within 99999.
            if (digit && digits_ < most_digits) {
                ++digits_;
                row_ = row_ * 10 + (byte - '0');
                return Step::more;
            }
            if (byte != ';' || digits_ == 0) return Step::not_a_reply;
            part_ = Part::column;
            digits_ = 0;
            return Step::more;
        case Part::column:
            if (digit && digits_ < most_digits) {
                ++digits_;
                column_ = column_ * 10 + (byte - '0');
                return Step::more;
            }
            // ESC [ 12 ; 40 R ends here as row 12, column 40; without column digits it is
            // rejected.
            return byte == 'R' && digits_ > 0 ? Step::done : Step::not_a_reply;
    }
    return Step::not_a_reply;
}

}  // namespace quelvane::console
