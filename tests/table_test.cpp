// The table against the theory of each family: the poles its sections
// realize, and each entry against the exact element value it rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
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

// The exact element values of a row, from its family's poles: pole pairs in
// ascending Q, the real pole and the lowest-Q pair in an odd order's
// three-pole section. The three-pole section has several exact solutions;
// the one nearest the table's shunt value c[3] is the one the table rounds.
std::vector<double> exact_row(int p, int n) {
    Poles pairs, poles = reference_poles(p, n);
    double real_pole = 0;
    for (Complex s : poles) {
        if (std::abs(s.imag()) < 1e-9) {
            real_pole = -s.real();
        } else if (s.imag() > 0) {
            pairs.push_back(s);
        }
    }
    auto q = [](Complex s) { return std::abs(s) / (-2 * s.real()); };
    std::sort(pairs.begin(), pairs.end(), [&](Complex a, Complex b) { return q(a) < q(b); });
    std::vector<double> row(n + 1);
    size_t next = 0;
    int i = 1;
    if (n % 2 == 1) {
        const Complex s = pairs[next++];
        const double w2 = std::norm(s), sigma = -s.real();
        const double d1 = 1 / real_pole + 2 * sigma / w2;
        const double d2 = 1 / w2 + 2 * sigma / (real_pole * w2);
        const double d3 = 1 / (real_pole * w2);
        // c1 = d1 - 3 c3 and c2 = d2 / (2 c3) - c1 leave a cubic in c3.
        double best = 0;
        for (Complex x : roots({d1 * d2 / 2 - d3, -(d1 * d1 + 1.5 * d2), 6 * d1, -9})) {
            if (std::abs(x.imag()) > 1e-9) continue;
            if (best == 0 || std::abs(x.real() - fd[p][n][3]) < std::abs(best - fd[p][n][3])) best = x.real();
        }
        row[3] = best;
        row[1] = d1 - 3 * best;
        row[2] = d2 / (2 * best) - row[1];
        i = 4;
    }
    for (; i < n; i += 2) {
        const Complex s = pairs[next++];
        row[i] = 1 / -s.real();
        row[i + 1] = -s.real() / std::norm(s);
    }
    return row;
}

// Below 10 an entry is its exact value rounded to four decimals; from 10 up,
// truncated to five significant digits. Either way a last digit off by one
// falls outside. Deviations are in units of the entry's last place.
struct Window {
    double unit, low, high;
};

Window window(double exact) { return exact >= 10 ? Window{1e-3, -1.0, 0.01} : Window{1e-4, -0.5, 0.5}; }

// Where the table strays from that rule: the three-pole section of the
// fifth-order 2 dB row is less accurate (its poles are still within 0.2 %),
// and one entry from 10 up is rounded instead of truncated.
struct Known {
    int p, n, i;
    double deviation;
};
constexpr Known known_deviations[] = {{5, 5, 1, 4.306}, {5, 5, 2, -3.707}, {4, 10, 7, 0.038}};

Window window(int p, int n, int i, double exact) {
    Window w = window(exact);
    for (const Known& known : known_deviations)
        if (known.p == p && known.n == n && known.i == i) w.low = known.deviation - 0.01, w.high = known.deviation + 0.01;
    return w;
}

TEST(Table, EveryEntryIsItsExactValueRounded) {
    for (int p = 0; p < 6; ++p) {
        for (int n = 2; n <= 10; ++n) {
            const std::vector<double> exact = exact_row(p, n);
            for (int i = 1; i <= n; ++i) {
                const Window w = window(p, n, i, exact[i]);
                const double deviation = (fd[p][n][i] - exact[i]) / w.unit;
                EXPECT_TRUE(deviation >= w.low && deviation <= w.high)
                    << where(p, n) << ", element " << i << ": exact " << exact[i] << ", off by " << deviation;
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
