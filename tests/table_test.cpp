// The table against the theory of each family: the poles its sections
// realize. Each entry against the exact value it rounds is in
// synthesis_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "filter/table.h"
#include "poles.h"

namespace {

using quelvane::fd;
using test::Complex;
using test::Poles;
using test::reference_poles;
using test::roots;

// The denominators of the row's sections, lowest power first.
std::vector<std::vector<double>> section_polynomials(int p, int n) {
    const float* e = fd[p][n];
    std::vector<std::vector<double>> sections;
    int first_pair = 1;
    if (n % 2 == 1) {
        const double c1 = e[1], c2 = e[2], c3 = e[3];
        sections.push_back({1, c1 + 3 * c3, 2 * c3 * (c1 + c2), c1 * c2 * c3});
        first_pair = 4;
    }
    for (int i = first_pair; i < n; i += 2) {
        const double a = e[i], b = e[i + 1];
        sections.push_back({1, 2 * b, a * b});
    }
    return sections;
}

std::string where(int p, int n) { return "family " + std::to_string(p) + ", order " + std::to_string(n); }

TEST(Table, EveryRowRealizesThePolesOfItsFamily) {
    for (int p = 0; p < 6; ++p) {
        for (int n = 2; n <= 10; ++n) {
            Poles realized;
            for (const auto& section : section_polynomials(p, n))
                for (Complex s : roots(section)) realized.push_back(s);
            ASSERT_EQ(realized.size(), static_cast<size_t>(n));
            for (Complex expected : reference_poles(p, n)) {
                auto nearest = std::min_element(realized.begin(), realized.end(), [&](Complex a, Complex b) {
                    return std::abs(a - expected) < std::abs(b - expected);
                });
                EXPECT_LE(std::abs(*nearest - expected) / std::abs(expected), 0.002)
                    << where(p, n) << ", pole " << expected;
                realized.erase(nearest);
            }
        }
    }
}

TEST(Table, CellsOutsideTheRowsAreZero) {
    for (int p = 0; p < 6; ++p)
        for (int n = 0; n <= 10; ++n)
            for (int i = 0; i <= 10; ++i)
                if (n < 2 || i == 0 || i > n) {
                    EXPECT_EQ(fd[p][n][i], 0.0f) << where(p, n) << ", cell " << i;
                }
}

TEST(Table, EntriesAreTheNearestSinglePrecisionNumbers) {
    // Spot checks that the constants were not computed or typed as doubles.
    EXPECT_EQ(fd[0][2][1], 1.4142f);
    EXPECT_EQ(fd[0][9][6], 2.0f);
    EXPECT_EQ(fd[0][9][7], 0.5f);
    EXPECT_EQ(fd[5][10][9], 58.907f);
}

}  // namespace
