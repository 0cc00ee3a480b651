// The prototypes and their synthesis against the mathematics: the poles of
// tests/poles.cpp, the families' own normalizations, the table's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "filter/synthesis.h"
#include "filter/table.h"
#include "poles.h"

namespace {

using quelvane::NormalizedRow;
using quelvane::Prototype;
using Response = quelvane::FamilyName;
using test::Complex;
using test::Poles;

struct Case {
    Response response;
    double ripple_db;
    int order;
};

std::string where(const Case& c) {
    constexpr const char* names[] = {"Butterworth", "Bessel", "Chebyshev"};
    std::ostringstream text;
    text << names[static_cast<int>(c.response)];
    if (c.response == Response::chebyshev) text << ' ' << c.ripple_db << " dB";
    text << ", order " << c.order;
    return text.str();
}

// Every family at orders 2 to 20, Chebyshev at ripples from the smallest
// to the largest.
std::vector<Case> every_case() {
    constexpr double ripples[] = {0.01, 0.1, 0.25, 0.3, 1, 2, 3};
    std::vector<Case> cases;
    for (int n = 2; n <= 20; ++n) {
        cases.push_back({Response::butterworth, 0, n});
        cases.push_back({Response::bessel, 0, n});
        for (double ripple : ripples) cases.push_back({Response::chebyshev, ripple, n});
    }
    return cases;
}

Poles reference_of(const Case& c) {
    if (c.response == Response::bessel) return test::bessel_poles(c.order);
    return test::chebyshev_poles(c.order, c.response == Response::chebyshev ? c.ripple_db : 0);
}

NormalizedRow row_of(const Case& c) {
    NormalizedRow row;
    EXPECT_TRUE(quelvane::normalized_row(quelvane::Family{c.response, c.ripple_db}, c.order, row)) << where(c);
    EXPECT_EQ(row.order, c.order) << where(c);
    return row;
}

// The denominators of a row's sections in s, lowest power first: two-pole
// 1 + 2 C2 s + C1 C2 s^2, three-pole 1 + (c1 + 3 c3) s + 2 c3 (c1 + c2) s^2
// + c1 c2 c3 s^3 (unit resistors).
std::vector<std::vector<double>> sections_of(const NormalizedRow& row) {
    const double* c = row.c;
    std::vector<std::vector<double>> sections;
    int i = 1;
    if (row.order % 2 == 1) {
        sections.push_back({1, c[1] + 3 * c[3], 2 * c[3] * (c[1] + c[2]), c[1] * c[2] * c[3]});
        i = 4;
    }
    for (; i < row.order; i += 2) sections.push_back({1, 2 * c[i + 1], c[i] * c[i + 1]});
    return sections;
}

Complex value_at(const std::vector<double>& polynomial, Complex s) {
    Complex v = 0;
    for (auto k = polynomial.rbegin(); k != polynomial.rend(); ++k) v = v * s + *k;
    return v;
}

// The cascade's gain in dB at w rad/s.
double realized_db(const NormalizedRow& row, double w) {
    double db = 0;
    for (const auto& section : sections_of(row)) db -= 20 * std::log10(std::abs(value_at(section, {0, w})));
    return db;
}

// The all-pole response with unit gain at DC.
double ideal_db(const Poles& poles, double w) {
    double db = 0;
    for (Complex p : poles) db += 20 * std::log10(std::abs(p) / std::abs(Complex(0, w) - p));
    return db;
}

TEST(Prototype, PolesAreTheFamiliesToNearlyDoublePrecision) {
    for (const Case& c : every_case()) {
        const Prototype p = quelvane::prototype_of(quelvane::Family{c.response, c.ripple_db}, c.order);
        ASSERT_EQ(p.order, c.order) << where(c);
        ASSERT_EQ(p.pairs, c.order / 2) << where(c);
        std::vector<double> w0, q;
        double real_pole = 0;
        for (Complex s : reference_of(c)) {
            if (std::abs(s.imag()) < 1e-12 * std::abs(s)) real_pole = -s.real();
            if (s.imag() > 1e-12 * std::abs(s)) {
                w0.push_back(std::abs(s));
                q.push_back(std::abs(s) / (-2 * s.real()));
            }
        }
        EXPECT_NEAR(p.real_pole, real_pole, 4e-16 * real_pole) << where(c);
        std::vector<size_t> by_q(q.size());
        for (size_t i = 0; i < by_q.size(); ++i) by_q[i] = i;
        std::sort(by_q.begin(), by_q.end(), [&](size_t a, size_t b) { return q[a] < q[b]; });
        for (int i = 0; i < p.pairs; ++i) {
            EXPECT_NEAR(p.w0[i], w0[by_q[i]], 1e-15 * w0[by_q[i]]) << where(c) << ", pair " << i;
            EXPECT_NEAR(p.q[i], q[by_q[i]], 1e-15 * q[by_q[i]]) << where(c) << ", pair " << i;
        }
    }
}

TEST(Synthesis, EveryRowRealizesThePolesOfItsFamily) {
    for (const Case& c : every_case()) {
        Poles realized;
        for (const auto& section : sections_of(row_of(c)))
            for (Complex s : test::roots(section)) realized.push_back(s);
        ASSERT_EQ(realized.size(), static_cast<size_t>(c.order)) << where(c);
        for (Complex expected : reference_of(c)) {
            auto nearest = std::min_element(realized.begin(), realized.end(), [&](Complex a, Complex b) {
                return std::abs(a - expected) < std::abs(b - expected);
            });
            EXPECT_LE(std::abs(*nearest - expected) / std::abs(expected), 1e-9) << where(c) << ", pole " << expected;
            realized.erase(nearest);
        }
    }
}

TEST(Synthesis, CascadeHasTheFamilysMagnitude) {
    for (const Case& c : every_case()) {
        const NormalizedRow row = row_of(c);
        const Poles poles = reference_of(c);
        double worst = 0, at = 0;
        for (int k = 0; k <= 800; ++k) {
            const double w = std::pow(10.0, -2 + k / 200.0);
            const double off = std::abs(realized_db(row, w) - ideal_db(poles, w));
            if (off > worst) worst = off, at = w;
        }
        EXPECT_LE(worst, 1e-6) << where(c) << " at " << at << " rad/s";
    }
}

// What sets each family's frequency scale, from the row alone: Butterworth
// is 3 dB down at 1 rad/s; Chebyshev's ripple band ends at 1 rad/s, where
// an odd order is the ripple below its DC gain and an even order at it;
// Bessel's group delay at DC is 1 s, the sum of the sections' s
// coefficients.
TEST(Synthesis, RowsAreNormalizedAsTheirFamilies) {
    for (const Case& c : every_case()) {
        const NormalizedRow row = row_of(c);
        if (c.response == Response::bessel) {
            double delay = 0;
            for (const auto& section : sections_of(row)) delay += section[1];
            EXPECT_NEAR(delay, 1, 1e-13) << where(c);
        } else {
            const double ripple = c.response == Response::butterworth ? 10 * std::log10(2.0) : c.ripple_db;
            const double wanted = c.order % 2 == 1 || c.response == Response::butterworth ? -ripple : 0;
            EXPECT_NEAR(realized_db(row, 1), wanted, 1e-12) << where(c);
        }
    }
}

// Whether c1 (d2 / 2 - c1 c3) = d3 has a root with c1 = d1 - 3 c3 and c3
// both positive (c2 then follows positive), by a fine scan for a change of
// sign.
bool scan_finds_a_section(double real_pole, double w0, double q) {
    const double d1 = 1 / real_pole + 1 / (q * w0), d2 = 1 / (w0 * w0) + 1 / (real_pole * q * w0);
    const double d3 = 1 / (real_pole * w0 * w0);
    auto f = [&](double c3) { return (d1 - 3 * c3) * (d2 / 2 - (d1 - 3 * c3) * c3) - d3; };
    constexpr int steps = 100000;
    for (int k = 0; k < steps; ++k)
        if ((f(d1 / 3 * k / steps) > 0) != (f(d1 / 3 * (k + 1) / steps) > 0)) return true;
    return false;
}

TEST(Synthesis, ThreePoleSectionWhereverPositiveValuesRealizeIt) {
    struct ThreePoles {
        double real_pole, w0, q;
    };
    constexpr ThreePoles cases[] = {
        {1, 1, 0.6},  {1, 1, 2},    {1, 1, 2.41}, {1, 1, 2.42}, {1, 1, 2.9},  {1, 1, 3.1},    {1, 1, 5},     {0.3, 1, 5},  {0.2, 1, 5},
        {3, 1, 3.5},  {6, 1, 3.5},  {0.05, 1, 10}, {0.05, 1, 20}, {20, 1, 10},  {30, 1, 20},  {1, 1e3, 1},
        {1e-3, 1, 1}, {1e3, 1, 0.7}, {0.5, 2, 2.5}, {2, 0.5, 2.5},
    };
    for (const ThreePoles& t : cases) {
        Prototype p;
        p.order = 3;
        p.real_pole = t.real_pole;
        p.pairs = 1;
        p.w0[0] = t.w0;
        p.q[0] = t.q;
        NormalizedRow row;
        row.c[1] = -1;
        const bool made = quelvane::normalized_row(p, row);
        std::ostringstream text;
        text << "pole " << t.real_pole << ", w0 " << t.w0 << ", Q " << t.q;
        const std::string what = text.str();
        ASSERT_EQ(made, scan_finds_a_section(t.real_pole, t.w0, t.q)) << what;
        if (!made) {
            EXPECT_EQ(row.c[1], -1) << what;
            continue;
        }
        EXPECT_TRUE(row.c[1] > 0 && row.c[2] > 0 && row.c[3] > 0) << what;
        const std::vector<double> d = sections_of(row)[0];
        const double wanted[] = {1, 1 / t.real_pole + 1 / (t.q * t.w0),
                                 1 / (t.w0 * t.w0) + 1 / (t.real_pole * t.q * t.w0), 1 / (t.real_pole * t.w0 * t.w0)};
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(d[k], wanted[k], 1e-15 * wanted[k]) << what << ", x^" << k;
    }
}

TEST(Synthesis, NoRowForPolesTheSectionsCannotHave) {
    const Prototype valid = quelvane::prototype_of(quelvane::Family::butterworth, 5);
    NormalizedRow row;
    ASSERT_TRUE(quelvane::normalized_row(valid, row));
    auto changed = [&](auto change) {
        Prototype p = valid;
        change(p);
        return p;
    };
    const Prototype invalid[] = {
        changed([](Prototype& p) { p.real_pole = 0; }),  changed([](Prototype& p) { p.real_pole = -1; }),
        changed([](Prototype& p) { p.q[1] = 0.49; }),    changed([](Prototype& p) { p.q[0] = -1; }),
        changed([](Prototype& p) { p.w0[1] = 0; }),      changed([](Prototype& p) { p.pairs = 1; }),
        changed([](Prototype& p) { p.order = 6; }),      changed([](Prototype& p) { p.order = 21, p.pairs = 10; }),
    };
    for (const Prototype& p : invalid) {
        row.order = 7;
        EXPECT_FALSE(quelvane::normalized_row(p, row)) << "order " << p.order << ", real pole " << p.real_pole;
        EXPECT_EQ(row.order, 7);
    }
}

TEST(Prototype, NoneOutsideItsOrdersAndRipples) {
    const Case outside[] = {{Response::butterworth, 0, 1},  {Response::butterworth, 0, 21}, {Response::bessel, 0, 1},
                            {Response::bessel, 0, 21},      {Response::chebyshev, 1, 1},    {Response::chebyshev, 1, 21},
                            {Response::chebyshev, 0.009, 5}, {Response::chebyshev, 3.01, 5}, {Response::chebyshev, 0, 5}};
    for (const Case& c : outside) {
        EXPECT_EQ(quelvane::prototype_of(quelvane::Family{c.response, c.ripple_db}, c.order).order, 0) << where(c);
        NormalizedRow row;
        row.order = 7;
        EXPECT_FALSE(quelvane::normalized_row(quelvane::Family{c.response, c.ripple_db}, c.order, row)) << where(c);
        EXPECT_EQ(row.order, 7) << where(c);
    }
}

// The table, fd[p][n], is the synthesis rounded: below 10 an entry is its
// exact value rounded to four decimals; from 10 up, truncated to five
// significant digits. Either way a last digit off by one falls outside.
// Deviations are in units of the entry's last place.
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

TEST(Synthesis, EveryTableEntryIsTheSynthesisRounded) {
    for (int p = 0; p < 6; ++p) {
        const Response response = p == 0 ? Response::butterworth : p == 1 ? Response::bessel : Response::chebyshev;
        for (int n = 2; n <= 10; ++n) {
            const Case c{response, test::ripple_of(p), n};
            const NormalizedRow exact = row_of(c);
            for (int i = 1; i <= n; ++i) {
                const Window w = window(p, n, i, exact.c[i]);
                const double deviation = (quelvane::fd[p][n][i] - exact.c[i]) / w.unit;
                EXPECT_TRUE(deviation >= w.low && deviation <= w.high)
                    << where(c) << ", element " << i << ": exact " << exact.c[i] << ", off by " << deviation;
            }
        }
    }
}

}  // namespace
