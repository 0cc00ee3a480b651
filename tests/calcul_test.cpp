#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "filter/calcul.h"

namespace {

using quelvane::calcul;
using quelvane::Scaled;

constexpr float inf = std::numeric_limits<float>::infinity();

struct Case {
    float value;
    float mantissa;
    char letter;
};

// Mantissas are single-precision results of one step by 1000 at a time.
constexpr Case cases[] = {
    {10000.0f, 10.0f, 'K'},
    {1000.0f, 1.0f, 'K'},
    {1.0f, 1.0f, ' '},
    {999.9f, 999.9f, ' '},
    {0.5f, 500.0f, 'm'},
    {0.001f, 1.0f, 'm'},
    {0x1p-10f, 976.5625f, 'u'},
    {2.0e6f, 2.0f, 'M'},
    {2.0e9f, 2.0f, 'G'},
    {1.0e-12f, 1.0f, 'p'},
    {1.0e-13f, 100.0f, ' '},  // exponent -5 has no letter
    {5.0e12f, 5.0f, 'T'},
    {5.0e15f, 5.0f, ' '},     // exponent 5 has no letter
    {999.996f, 999.996f, ' '},
    {999996.0f, 0x1.f3ff7cp+9f, 'K'},  // stays below 1000: printed as 1000.00K
    {2.250769e-08f, 0x1.681f8p+4f, 'n'},
    // Three steps of 1000 each rounded, not one step of 1e9 (0x1.681f76p+4).
    {0x1.82add4p-26f, 0x1.681f78p+4f, 'n'},
    {std::numeric_limits<float>::max(), 0x1.544848p+8f, ' '},
    {std::numeric_limits<float>::denorm_min(), 0x1.66bb7cp+0f, ' '},
    {0.0f, 0.0f, ' '},
    {inf, inf, ' '},
    {-inf, -inf, ' '},
    {-0.5f, -500.0f, 'm'},
    {-10000.0f, -10.0f, 'K'},
};

TEST(Calcul, ScalesIntoAMantissaAndAPrefixLetter) {
    for (const Case& x : cases) {
        const Scaled s = calcul(x.value);
        EXPECT_EQ(s.tm, x.mantissa) << "value " << x.value;
        EXPECT_EQ(s.u, x.letter) << "value " << x.value;
    }
}

TEST(Calcul, LeavesNotANumberAsItIs) {
    const Scaled s = calcul(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(s.tm));
    EXPECT_EQ(s.u, ' ');
}

TEST(Calcul, EveryPositiveFiniteValueEndsInRange) {
    // One value in every binade, from the smallest subnormal to the largest.
    for (float v = std::numeric_limits<float>::denorm_min(); std::isfinite(v); v *= 2) {
        const Scaled s = calcul(v);
        EXPECT_GE(s.tm, 1.0f) << v;
        EXPECT_LT(s.tm, 1000.0f) << v;
    }
}

}  // namespace
