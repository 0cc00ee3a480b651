// x mod pi/2. Up to 3.1e6, Cody and Waite's: n pi/2 taken away in three parts
// whose products with n are exact. Beyond, Payne and Hanek's: only the bits
// of 2/pi around x's exponent matter to x 2/pi mod 4, and those times x's
// 53-bit integer give the quadrant and the fraction exactly.
#include "numeric/reduction.h"

#include <bit>
#include <cstdint>

namespace quelvane::math {

namespace {

// pi/2 in four parts, each of the first three of 32 bits or fewer, so that
// n times any of them is exact for n < 2^21.
constexpr double pi_2_first = 0x1.921fb544p+0;
constexpr double pi_2_second = 0x1.0b4611a6p-34;
constexpr double pi_2_third = 0x1.3198a2ep-69;
constexpr double pi_2_rest = 0x1.b839a252049c1p-104;
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
constexpr DoubleDouble half_pi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr double medium_limit = 0x1.8p21;  // n below 2^21
constexpr double integer_shifter = 0x1.8p52;

// The bits of 2/pi, 32 to a word, after two words of the zero bits above
// its point: bit i (worth 2^-i, i > -64) is bit 31 - (i + 63) % 32 of word
// (i + 63) / 32. Enough for the largest double's exponent and 192 bits on.
constexpr std::uint32_t two_over_pi_bits[] = {
    0x00000000, 0x00000000, 0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB,
    0xDEBBC561, 0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F, 0xEF2F118B,
    0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B, 0x3D0739F7, 0x8A5292EA,
    0x6BFB5FB1, 0x1F8D5D08, 0x56033046, 0xFC7B6BAB};

constexpr int window_words = 6;  // 192 bits of 2/pi
constexpr int product_words = window_words + 2;

Reduced reduced_medium(double x) {
    const double n = (x * two_over_pi + integer_shifter) - integer_shifter;
    const double a = x - n * pi_2_first;  // exact: both products and the difference
    const DoubleDouble b = two_sum(a, -n * pi_2_second);
    const DoubleDouble c = two_sum(b.hi, -n * pi_2_third);
    return {quick_two_sum(c.hi, (b.lo + c.lo) - n * pi_2_rest), static_cast<int>(n)};
}

// The 192 bits of 2/pi from bit first on, as six words, least significant first.
void window(int first, std::uint32_t* words) {
    const int position = first + 63;
    const int word = position / 32, shift = position % 32;
    for (int j = 0; j < window_words; ++j) {
        const std::uint64_t pair = std::uint64_t{two_over_pi_bits[word + j]} << 32 | two_over_pi_bits[word + j + 1];
        words[window_words - 1 - j] = static_cast<std::uint32_t>(pair >> (32 - shift));
    }
}

// The 245-bit product of a 53-bit integer and the window, least significant word first.
void multiplied(std::uint64_t m, const std::uint32_t* w, std::uint32_t* product) {
    const std::uint64_t m_lo = m & 0xFFFFFFFF, m_hi = m >> 32;
    std::uint64_t carry = 0;
    for (int j = 0; j < window_words; ++j) {
        const std::uint64_t t = m_lo * w[j] + carry;
        product[j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    product[window_words] = static_cast<std::uint32_t>(carry);
    carry = 0;
    for (int j = 0; j < window_words; ++j) {
        const std::uint64_t t = m_hi * w[j] + product[j + 1] + carry;
        product[j + 1] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    product[window_words + 1] = static_cast<std::uint32_t>(carry);
}

// |x| >= 2^21: x = m 2^e with e >= -31. x 2/pi mod 4 needs the bits of 2/pi
// from 2^-(e-1) on: those before make multiples of 4. With 192 of them, the
// product's bits 191 and 190 are the quadrant, the 190 below the fraction,
// exact to 2^-137.
Reduced reduced_large(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const int e = static_cast<int>((bits >> 52) & 0x7FF) - 1075;
    const std::uint64_t m = (bits & 0x000FFFFFFFFFFFFF) | (std::uint64_t{1} << 52);
    std::uint32_t w[window_words], p[product_words];
    window(e - 1, w);
    multiplied(m, w, p);
    int quadrant = static_cast<int>(p[5] >> 30);
    p[5] &= 0x3FFFFFFF;
    // A fraction of a half or more rounds the quadrant up and leaves the
    // fraction minus 1: the 190-bit negation, so that what follows adds
    // positive parts only.
    const bool up = (p[5] >> 29) != 0;
    if (up) {
        ++quadrant;
        std::uint64_t borrow = 0;
        for (int j = 0; j < 6; ++j) {
            const std::uint64_t t = (std::uint64_t{1} << 32) - p[j] - borrow;
            p[j] = static_cast<std::uint32_t>(t);
            borrow = 1 - (t >> 32);
        }
        p[5] &= 0x3FFFFFFF;
    }
    DoubleDouble fraction{};
    for (int j = 1; j <= 5; ++j) {
        // Word j is worth 2^(32 j - 190).
        const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(32 * j - 190 + 1023) << 52);
        fraction = fraction + DoubleDouble{p[j] * scale};
    }
    DoubleDouble r = fraction * half_pi;
    if (up) r = -r;
    if (x < 0) return {-r, -quadrant};
    return {r, quadrant};
}

}  // namespace

Reduced reduced(double x) {
    const double a = x < 0 ? -x : x;
    return a <= medium_limit ? reduced_medium(x) : reduced_large(x);
}

}  // namespace quelvane::math
