/*
 * Parses numbers straight from the byte stream through peek and advance, without collecting a line
 * first. Both readers skip blanks and line ends, take a sign, then digits, and leave the first
 * byte that does not belong unread. On not_a_number value is untouched and the offending byte
 * stays, so a caller has to call discard_line or would meet it again.
 */
#include "console/input.h"

#include "console/decimal.h"
#include "console/source.h"

namespace quelvane::console {

namespace {

bool is_blank(int byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

bool is_sign(int byte) { return byte == '+' || byte == '-'; }

// Skips blanks and line ends; false at the end of input.
bool skip_blanks() {
    while (is_blank(peek())) advance();
    return peek() != end_of_input;
}

bool take_sign() {
    const bool negative = peek() == '-';
    if (is_sign(peek())) advance();
    return negative;
}

// An exponent counts only when a digit follows the e and its sign.
void read_exponent(Decimal& d) {
    if (peek() != 'e' && peek() != 'E') return;
    const int first = peek(1);
    // Decided before anything is taken: "2e+" is read as 2 and leaves "e+" unread, while "2e+3" is
    // 2000.
    if (!is_digit(first) && !(is_sign(first) && is_digit(peek(2)))) return;
    advance();
    const bool negative = take_sign();
    long long e = 0;
    while (is_digit(peek())) {
        // Clamped after each digit, not once at the end, as a long row of digits would overflow
        // first.
        e = clamp_exponent(e * 10 + (peek() - '0'));
        advance();
    }
    d.scale(negative ? -e : e);
}

}  // namespace

Answer read_integer(int& value) {
    if (!skip_blanks()) return Answer::end;
    const bool negative = take_sign();
    if (!is_digit(peek())) return Answer::not_a_number;
    constexpr int limit = 1'000'000;
    int magnitude = 0;
    while (is_digit(peek())) {
        magnitude = magnitude * 10 + (peek() - '0');
        // Held at the limit, the next step makes at most 10,000,009, which fits an int, and the
        // remaining digits are still consumed.
        if (magnitude > limit) magnitude = limit;
        advance();
    }
    value = negative ? -magnitude : magnitude;
    return Answer::number;
}

Answer read_real(float& value) {
    if (!skip_blanks()) return Answer::end;
    const bool negative = take_sign();
    Decimal d;
    while (is_digit(peek())) {
        d.add(static_cast<char>(peek()), true);
        advance();
    }
    // A point needs a digit on one side: "5." and ".5" are numbers, a lone "." is not.
    if (peek() == '.' && (d.any_digit || is_digit(peek(1)))) {
        advance();
        while (is_digit(peek())) {
            d.add(static_cast<char>(peek()), false);
            advance();
        }
    }
    if (!d.any_digit) return Answer::not_a_number;
    read_exponent(d);
    const float magnitude = to_float(d);
    value = negative ? -magnitude : magnitude;
    return Answer::number;
}

void discard_line() {
    while (peek() != '\n' && peek() != end_of_input) advance();
    if (peek() == '\n') advance();
}

}  // namespace quelvane::console
