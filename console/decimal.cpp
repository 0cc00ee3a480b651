/*
 * Digits enter one at a time through add, scale shifts the exponent, and to_float writes the
 * result out as text for from_chars to round.
 */
#include "console/decimal.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace quelvane::console {

namespace {

constexpr long long exponent_limit = 1'000'000'000;

}  // namespace

void Decimal::add(char digit, bool before_point) {
    any_digit = true;
    if (count == 0 && digit == '0') {
        // In .05 the zero only lowers the exponent to -1, and the 5 is then stored as 0.5e-1.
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

// Both terms are clamped before the sum, so it cannot overflow.
void Decimal::scale(long long e) { exponent = clamp_exponent(exponent + clamp_exponent(e)); }

long long clamp_exponent(long long e) {
    if (e > exponent_limit) return exponent_limit;
    if (e < -exponent_limit) return -exponent_limit;
    return e;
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
    // One more nonzero digit lifts the value just above a tie, which would otherwise round to
    // even.
    if (d.more) *out++ = '1';
    *out++ = 'e';
    out = std::to_chars(out, text + sizeof text, d.exponent).ptr;
    float value = 0.0f;
    const auto result = std::from_chars(text, out, value);
    if (result.ec == std::errc::result_out_of_range)
        return d.exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return value;
}

}  // namespace quelvane::console
