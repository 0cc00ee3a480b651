// The parts chooser against the mathematics: every value from its series
// and within a factor of three of the exact part, each built section's f0,
// Q and pole from its own circuit as the chooser reports them, the pass band
// as deviation_of measures it, the goals over the designs engineers build,
// exact responses from one series, the bounds, and the same parts on every
// call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "circuit.h"
#include "parts/choose.h"
#include "filter/denominator.h"
#include "analysis/deviation.h"
#include "analysis/response.h"

namespace {

using quelvane::ChosenParts;
using quelvane::Design;
using quelvane::Family;
using quelvane::Kind;
using quelvane::Part;
using quelvane::Section;
using quelvane::Series;

std::string name_of(Series s) {
    const char* names[] = {"none", "E6", "E12", "E24", "E48", "E96", "E192"};
    return names[static_cast<int>(s)];
}

struct Case {
    Family family;
    Kind kind;
    int order;
    float cutoff_hz;
    float equal;  // ohms (low-pass) or farads (high-pass)
    Series capacitors, resistors;

    Design exact() const { return *quelvane::synthesized({family, kind, order, cutoff_hz, equal}); }
    std::string name() const {
        return "family " + std::to_string(quelvane::table_row(family).value_or(-1)) + (kind == Kind::lowpass ? " low" : " high") +
               "-pass order " + std::to_string(order) + " at " + std::to_string(cutoff_hz) + " Hz, " +
               std::to_string(equal) + ", " + name_of(capacitors) + " + " + name_of(resistors);
    }
};

// Whether value is one of the series' values in some decade, as a float holds it.
bool in_series(double value, Series series) {
    const int decade = static_cast<int>(std::floor(std::log10(value)));
    for (int e = decade - 3; e <= decade; ++e)
        for (short v : quelvane::series_values(series))
            if (std::abs(value / (v * std::pow(10.0, e)) - 1) < 1e-6) return true;
    return false;
}

test::SectionCircuit circuit_of(const Section& s) {
    test::SectionCircuit c;
    c.lowpass = s.kind == Kind::lowpass;
    c.order = s.order;
    for (int i = 0; i < s.order; ++i) {
        c.series[i] = s.series[i].value;
        c.elements[i] = s.computed[i].value;
    }
    return c;
}

test::Figures circuit_figures(const Section& s, double reference_pole_hz = 0) {
    return test::figures_from(test::circuit_poles(circuit_of(s), 0), s.order, reference_pole_hz);
}

// The parts of every section with their exact counterparts.
void expect_parts_from_series(const Design& built, const Design& exact, Series capacitors, Series resistors,
                              const std::string& what) {
    for (int s = 0; s < exact.count; ++s) {
        Part b[6], e[6];
        const int count = quelvane::parts_of(built.sections[s], b);
        ASSERT_EQ(quelvane::parts_of(exact.sections[s], e), count) << what;
        for (int i = 0; i < count; ++i) {
            const std::string part = what + ", " + e[i].letter + std::to_string(e[i].number);
            EXPECT_EQ(b[i].letter, e[i].letter) << part;
            EXPECT_EQ(b[i].number, e[i].number) << part;
            EXPECT_EQ(b[i].role, e[i].role) << part;
            const Series series = b[i].resistor() ? resistors : capacitors;
            if (series != Series::none) {
                EXPECT_TRUE(in_series(b[i].value, series)) << part << " = " << b[i].value;
            }
            EXPECT_LE(b[i].value, 3 * e[i].value) << part;
            EXPECT_GE(b[i].value * 3, e[i].value) << part;
        }
    }
}

const Case table[] = {
    {Family::butterworth, Kind::lowpass, 2, 1000, 10e3f, Series::e12, Series::e96},
    {Family::bessel, Kind::highpass, 3, 470, 1e-9f, Series::e12, Series::e96},
    {Family::chebyshev_1_db, Kind::lowpass, 9, 1000, 10e3f, Series::e12, Series::e96},
    {Family::chebyshev_quarter_db, Kind::lowpass, 5, 470, 33e3f, Series::e24, Series::e192},
    {Family::chebyshev_half_db, Kind::highpass, 7, 2200, 330e-12f, Series::e6, Series::e96},
    {Family::bessel, Kind::lowpass, 10, 2200, 4.7e3f, Series::e12, Series::e24},
    // Q near 10 in its last section: three series steps each way left 1.1 dB.
    {Family::chebyshev_2_db, Kind::highpass, 8, 2200, 4.7e-9f, Series::e12, Series::e24},
    // Q near 29, and the largest deviation of the designs engineers build.
    {Family::chebyshev_2_db, Kind::lowpass, 10, 470, 33e3f, Series::e12, Series::e96},
};

TEST(ChooseParts, EveryPartFromItsSeriesWithinTheBounds) {
    for (const Case& k : table) {
        const Design exact = k.exact();
        const ChosenParts c = quelvane::choose_parts(exact, k.capacitors, k.resistors);
        ASSERT_TRUE(c.chosen()) << k.name();
        expect_parts_from_series(c.built, exact, k.capacitors, k.resistors, k.name());
        // A two-pole section's series pair can be swapped without changing
        // its response; the tie goes to the smaller first.
        for (int s = 0; s < exact.count; ++s) {
            if (exact.sections[s].order == 2) {
                EXPECT_LE(c.built.sections[s].series[0].value, c.built.sections[s].series[1].value) << k.name();
            }
        }
    }
}

struct Goal {
    Series capacitors, resistors;
    double db;
};

// Every family, both kinds, orders 2 to 10, over the cutoffs and impedance
// levels engineers use (the diagonal of 470 Hz to 2.2 kHz by 4.7k to 33k
// or 330p to 10n).
TEST(ChooseParts, ThePassBandStaysWithinTheGoalsForTheDesignsEngineersBuild) {
    const Goal goals[] = {{Series::e12, Series::e96, 0.1}, {Series::e12, Series::e24, 0.5}, {Series::e6, Series::e96, 1.0}};
    const float cutoffs[] = {470, 1000, 2200}, resistors[] = {4.7e3f, 10e3f, 33e3f}, capacitors[] = {330e-12f, 1e-9f, 10e-9f};
    for (const Goal& g : goals) {
        double worst = 0;
        for (Family family : quelvane::families)
            for (Kind kind : {Kind::lowpass, Kind::highpass})
                for (int order = 2; order <= 10; ++order)
                    for (int i = 0; i < 3; ++i) {
                        const Case k{family, kind, order, cutoffs[i], kind == Kind::lowpass ? resistors[i] : capacitors[i],
                                     g.capacitors, g.resistors};
                        const Design exact = k.exact();
                        const ChosenParts c = quelvane::choose_parts(exact, k.capacitors, k.resistors);
                        ASSERT_TRUE(c.chosen()) << k.name();
                        const double measured = quelvane::deviation_of(c.built, exact).pass_band_db;
                        EXPECT_LE(measured, g.db) << k.name();
                        worst = std::max(worst, measured);
                    }
        RecordProperty(name_of(g.capacitors) + "+" + name_of(g.resistors) + " worst dB", std::to_string(worst));
    }
}

// With one series the other kind is solved for each section's exact
// denominator: the response is the exact one, and so are the figures.
TEST(ChooseParts, WithOneSeriesTheOtherKindIsSolvedExactly) {
    const Series only[][2] = {{Series::e6, Series::none},  {Series::e12, Series::none}, {Series::e24, Series::none},
                              {Series::none, Series::e24}, {Series::none, Series::e96}, {Series::none, Series::e192}};
    for (const auto& pair : only)
        for (Family family : quelvane::families)
            for (Kind kind : {Kind::lowpass, Kind::highpass})
                for (int order = 2; order <= 10; ++order) {
                    const Case k{family, kind, order, 1000, kind == Kind::lowpass ? 22e3f : 4.7e-9f, pair[0], pair[1]};
                    const Design exact = k.exact();
                    const ChosenParts c = quelvane::choose_parts(exact, k.capacitors, k.resistors);
                    ASSERT_TRUE(c.chosen()) << k.name();
                    expect_parts_from_series(c.built, exact, k.capacitors, k.resistors, k.name());
                    EXPECT_LT(quelvane::deviation_of(c.built, exact).pass_band_db, 1e-6) << k.name();
                    // The circuits, for one series of each kind.
                    if (k.capacitors != Series::e12 && k.resistors != Series::e96) continue;
                    for (int s = 0; s < exact.count; ++s) {
                        const test::Figures ideal = circuit_figures(exact.sections[s]);
                        const test::Figures built = circuit_figures(c.built.sections[s], ideal.pole_hz);
                        EXPECT_NEAR(built.f0_hz / ideal.f0_hz, 1, 1e-8) << k.name();
                        EXPECT_NEAR(built.q / ideal.q, 1, 1e-8) << k.name();
                        if (exact.sections[s].order == 3) {
                            EXPECT_NEAR(built.pole_hz / ideal.pole_hz, 1, 1e-8) << k.name();
                        }
                    }
                }
}

// A contrived three-pole section that no high-pass circuit with E6
// capacitors within a factor of three of its own realizes with resistors
// within a factor of three of its own (a fine scan over every such triple
// of capacitors finds none), after a section that is as it should be.
Design contrived() {
    const Design five = *quelvane::synthesized({Family::butterworth, Kind::highpass, 5, 1000, 10e-9f});
    Design d = five;
    d.sections[0] = five.sections[1];
    Section& s = d.sections[1] = five.sections[0];
    const double series[] = {7.64319e-10, 1.42312e-07, 1.52515e-08}, elements[] = {12701.1, 246.647, 1.22511e+06};
    for (int i = 0; i < 3; ++i) {
        s.series[i].value = static_cast<float>(series[i]);
        s.computed[i].value = static_cast<float>(elements[i]);
    }
    return d;
}

TEST(ChooseParts, ASectionWithoutAnyCombinationWithinTheBoundsIsNamed) {
    const Design d = contrived();
    const ChosenParts c = quelvane::choose_parts(d, Series::e6, Series::e24);
    EXPECT_FALSE(c.chosen());
    EXPECT_EQ(c.failed_section, 2);
    // The same sections the other way round: the first is then the one.
    Design swapped = d;
    std::swap(swapped.sections[0], swapped.sections[1]);
    EXPECT_EQ(quelvane::choose_parts(swapped, Series::e6, Series::e24).failed_section, 1);
    // Nothing is within a factor of three of a part of nothing.
    Design empty = *quelvane::synthesized({Family::chebyshev_1_db, Kind::lowpass, 8, 1000, 10e3f});
    empty.sections[2].computed[1].value = 0;
    for (const auto& pair : {std::pair{Series::e12, Series::e96}, {Series::e12, Series::none}, {Series::none, Series::e96}})
        EXPECT_EQ(quelvane::choose_parts(empty, pair.first, pair.second).failed_section, 3);
}

TEST(ChooseParts, TheSameDesignGivesTheSameParts) {
    for (const Case& k : table) {
        const Design exact = k.exact();
        const ChosenParts a = quelvane::choose_parts(exact, k.capacitors, k.resistors);
        const ChosenParts b = quelvane::choose_parts(Design(exact), k.capacitors, k.resistors);
        Part pa[20], pb[20];
        const int count = quelvane::parts_of(a.built, pa);
        ASSERT_EQ(quelvane::parts_of(b.built, pb), count);
        for (int i = 0; i < count; ++i) EXPECT_EQ(pa[i].value, pb[i].value) << k.name();
    }
}

TEST(ChooseParts, WithoutAnySeriesTheExactDesignComesBack) {
    const Design exact = table[2].exact();
    const ChosenParts c = quelvane::choose_parts(exact, Series::none, Series::none);
    ASSERT_TRUE(c.chosen());
    Part a[20], b[20];
    const int count = quelvane::parts_of(c.built, a);
    quelvane::parts_of(exact, b);
    for (int i = 0; i < count; ++i) EXPECT_EQ(a[i].value, b[i].value);
}

// The closed forms the chooser works with are the denominators the
// circuit's natural frequencies give: D(s) = prod (1 - s / p).
TEST(Denominator, IsTheCircuitsForAnyParts) {
    const double factors[] = {0.31, 2.7, 1.0, 0.55, 4.1, 1.9};
    for (Kind kind : {Kind::lowpass, Kind::highpass})
        for (int order : {2, 3}) {
            Section s = quelvane::synthesized({Family::chebyshev_half_db, kind, order, 1000, kind == Kind::lowpass ? 10e3f : 10e-9f})->sections[0];
            for (int i = 0; i < order; ++i) {
                s.series[i].value *= factors[i];
                s.computed[i].value *= factors[3 + i];
            }
            const quelvane::Denominator d = quelvane::denominator_of(kind, order, quelvane::values_of(s), 1);
            std::vector<test::Complex> product{1};  // coefficients of prod (1 - s / p), lowest first
            for (const test::Complex& p : test::circuit_poles(circuit_of(s), 0)) {
                std::vector<test::Complex> next(product.size() + 1);
                for (size_t j = 0; j < product.size(); ++j) next[j] += product[j], next[j + 1] -= product[j] / p;
                product = next;
            }
            for (int j = 1; j <= order; ++j)
                EXPECT_NEAR(d.d[j] / product[static_cast<size_t>(j)].real(), 1, 1e-9)
                    << (kind == Kind::lowpass ? "low" : "high") << "-pass order " << order << ", coefficient " << j;
        }
}

}  // namespace
