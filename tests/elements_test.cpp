/*
 * Checks the values that element_values computes for low-pass and high-pass designs. Every test
 * goes through design, which packs plain numbers into one specification, and reads the results
 * from e.c, where element i sits at index i. Two tests pin second-order values; a sweep over
 * orders 2 to 10 then demands exact equality with reference, a long double calculation, and the
 * last test feeds a cutoff of zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "filter/design.h"
#include "filter/table.h"

namespace {

using namespace quelvane;

// Kind 1 is low-pass and any other number high-pass. The equal element is in ohms for low-pass,
// where the results are capacitors, and in farads for high-pass, where they are resistors.
Elements design(int kind, int order, int family, float cutoff, float equal) {
    return element_values({families[family], kind == 1 ? Kind::lowpass : Kind::highpass, order, cutoff, equal});
}

TEST(Elements, LowPassButterworthSecondOrder) {
    const Elements e = design(1, 2, 0, 1000.0f, 10000.0f);
    const float* c = e.c;
    // 1.4142 / (2 pi * 1000 * 10000) is 22.508e-9 farads.
    EXPECT_NEAR(c[1], 22.508e-9, 0.001e-9);
    EXPECT_NEAR(c[2], 11.254e-9, 0.001e-9);
    EXPECT_EQ(c[1], 2.0f * c[2]);  // 1.4142 is exactly twice 0.7071 in single precision
}

TEST(Elements, HighPassButterworthSecondOrderUsesTheReciprocals) {
    const Elements e = design(2, 2, 0, 1000.0f, 10.0e-9f);
    const float* c = e.c;
    EXPECT_NEAR(c[1], 11.254e3, 0.001e3);  // feedback resistor
    EXPECT_NEAR(c[2], 22.508e3, 0.001e3);  // shunt resistor
}

// The value of element i to better than single precision: the entry (or its
// reciprocal) over 2 pi fc times the equal element, in long double, then
// rounded once.
float reference(int family, int order, int i, int kind, float cutoff, float equal) {
    const long double two_pi = 2 * std::numbers::pi_v<long double>;
    const long double entry = fd[family][order][i];
    // High-pass turns the entry over: (1 / 1.4142) / (2 pi * 1000 * 10e-9) is 11.254e3 ohms.
    const long double normalized = kind == 1 ? entry : 1 / entry;
    return static_cast<float>(normalized / (cutoff * two_pi * equal));
}

TEST(Elements, EveryDesignIsTheCorrectlyRoundedValue) {
    struct Answers {
        float cutoff, resistor, capacitor;
    };
    constexpr Answers answers[] = {{1000.0f, 10000.0f, 10.0e-9f}, {10000.0f, 22000.0f, 22.0e-9f},
                                   {12345.6f, 4700.0f, 3.3e-9f}, {50.0f, 1.5e6f, 1.0e-6f}};
    for (const Answers& a : answers) {
        for (int kind = 1; kind <= 2; ++kind) {
            const float equal = kind == 1 ? a.resistor : a.capacitor;
            for (int family = 0; family < 6; ++family) {
                for (int order = 2; order <= 10; ++order) {
                    const Elements e = design(kind, order, family, a.cutoff, equal);
                    const float* c = e.c;
                    for (int i = 1; i <= order; ++i)
                        EXPECT_EQ(c[i], reference(family, order, i, kind, a.cutoff, equal))
                            << "kind " << kind << ", family " << family << ", order " << order << ", element " << i;
                    // Nothing but c[1] to c[n] carries a value.
                    EXPECT_EQ(c[0], 0.0f);
                    // Skipped at order 10, where the index would be 11.
                    if (order < 10) {
                        EXPECT_EQ(c[order + 1], 0.0f);
                    }
                }
            }
        }
    }
}

TEST(Elements, AZeroDenominatorGivesInfinitiesWithoutStopping) {
    const Elements e = design(1, 10, 2, 0.0f, 10000.0f);
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(std::isinf(e.c[i])) << i;
}

}  // namespace
