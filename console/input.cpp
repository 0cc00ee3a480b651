#include "console/input.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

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

// A decimal number as 0.d1d2d3... times ten to the power of exponent. Enough
// digits are kept to round any decimal correctly to single precision; a
// nonzero digit beyond them only breaks ties, so it is kept as a flag.
struct Decimal {
    static constexpr int kept = 120;
    char digits[kept];
    int count = 0;
    bool more = false;
    long long exponent = 0;
    bool any_digit = false;

    void add(char digit, bool before_point) {
        any_digit = true;
        if (count == 0 && digit == '0') {
            if (!before_point) --exponent;
            return;
        }
        if (count < kept) {
            digits[count++] = digit;
        } else if (digit != '0') {
            more = true;
        }
        if (before_point) ++exponent;
    }
};

// Exponents far beyond any float stay far beyond it.
constexpr long long exponent_limit = 1'000'000'000;

long long clamp_exponent(long long e) {
    if (e > exponent_limit) return exponent_limit;
    if (e < -exponent_limit) return -exponent_limit;
    return e;
}

// An exponent counts only when a digit follows the e and its sign.
void read_exponent(Decimal& d) {
    if (peek() != 'e' && peek() != 'E') return;
    const int first = peek(1);
    if (!is_digit(first) && !(is_sign(first) && is_digit(peek(2)))) return;
    advance();
    const bool negative = take_sign();
    long long e = 0;
    while (is_digit(peek())) {
        e = clamp_exponent(e * 10 + (peek() - '0'));
        advance();
    }
    d.exponent = clamp_exponent(d.exponent + (negative ? -e : e));
}

float to_float(const Decimal& d) {
    if (d.count == 0) return 0.0f;
    // 0.1e40 is beyond the largest float; 0.99e-46 rounds to zero.
    if (d.exponent > 39) return std::numeric_limits<float>::infinity();
    if (d.exponent < -46) return 0.0f;
    char text[Decimal::kept + 16];
    char* out = text;
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < d.count; ++i) *out++ = d.digits[i];
    if (d.more) *out++ = '1';
    *out++ = 'e';
    out = std::to_chars(out, text + sizeof text, d.exponent).ptr;
    float value = 0.0f;
    const auto result = std::from_chars(text, out, value);
    if (result.ec == std::errc::result_out_of_range)
        return d.exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return value;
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
