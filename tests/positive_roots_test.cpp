// The positive real roots of a small polynomial, against polynomials made
// from their roots: real ones on either side of zero, close pairs,
// complex pairs near and far from the axis, a double root.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "tolerances/positive_roots.h"

namespace {

using Complex = std::complex<long double>;

// The coefficients, lowest first, of lead times the product of (t - root)
// over the roots, each complex one with its conjugate.
std::vector<double> from_roots(double lead, const std::vector<Complex>& roots) {
    std::vector<Complex> c{Complex(lead)};
    const auto times = [&](Complex r) {
        std::vector<Complex> next(c.size() + 1);
        for (std::size_t i = 0; i < c.size(); ++i) {
            next[i + 1] += c[i];
            next[i] -= r * c[i];
        }
        c = next;
    };
    for (const Complex r : roots) {
        times(r);
        if (r.imag() != 0) times(std::conj(r));
    }
    std::vector<double> g;
    for (const Complex x : c) g.push_back(static_cast<double>(x.real()));
    return g;
}

TEST(PositiveRoots, AreThoseThePolynomialWasMadeFrom) {
    struct Case {
        double lead;
        std::vector<Complex> roots;
        std::vector<double> positive;
    };
    const std::vector<Case> cases = {
        {1, {2}, {2}},
        {-3, {-2}, {}},
        {2, {0.5, 3}, {0.5, 3}},
        {1, {-1, 4}, {4}},
        {1, {{1, 2}}, {}},
        {5, {0.25, {-1, 0.5}, 7}, {0.25, 7}},
        {1, {1, 1.0001, 9}, {1, 1.0001, 9}},
        {0.01, {{2, 1e-3}, 3, -4}, {3}},
        {1, {1e-3, 1, 1e3, {-2, 5}}, {1e-3, 1, 1e3}},
        {4, {0.3, 0.7, 1.1, 1.9, 2.6, 5}, {0.3, 0.7, 1.1, 1.9, 2.6, 5}},
        {1, {{0.5, 1}, {0.5, 2}, 8}, {8}},
    };
    for (const Case& c : cases) {
        const std::vector<double> g = from_roots(c.lead, c.roots);
        const int degree = static_cast<int>(g.size()) - 1;
        double found[6];
        const int count = quelvane::positive_roots(g.data(), degree, found);
        const std::string name = "degree " + std::to_string(degree) + ", first root " + std::to_string(static_cast<double>(c.roots[0].real()));
        ASSERT_EQ(count, static_cast<int>(c.positive.size())) << name;
        for (int i = 0; i < count; ++i) EXPECT_NEAR(found[i], c.positive[i], 1e-9 * c.positive[i]) << name;
    }
}

// A double root, where the polynomial touches zero, counts once.
TEST(PositiveRoots, ADoubleRootCountsOnce) {
    const double g[] = {4, -4, 1};  // (t - 2)^2
    double found[2];
    ASSERT_EQ(quelvane::positive_roots(g, 2, found), 1);
    EXPECT_DOUBLE_EQ(found[0], 2);
}

}  // namespace
