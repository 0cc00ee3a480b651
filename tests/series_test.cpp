// The series of preferred values against IEC 60063's own rule, and rounding
// to the nearest of them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "parts/series.h"

namespace {

using quelvane::nearest_in_series;
using quelvane::Series;
using quelvane::series_step;
using quelvane::series_values;
using quelvane::step_at_or_below;

struct Standard {
    Series series;
    int count;   // values a decade
    int digits;  // significant digits
    // Where the standard keeps a historical value instead of the rounded
    // root of ten: index and value in hundredths.
    std::map<int, int> kept;
};

// E24's eight, which E12 and E6 take over where they share the index, and E192's one.
const Standard standards[] = {
    {Series::e6, 6, 2, {{3, 330}, {4, 470}}},
    {Series::e12, 12, 2, {{5, 270}, {6, 330}, {7, 390}, {8, 470}, {11, 820}}},
    {Series::e24, 24, 2,
     {{10, 270}, {11, 300}, {12, 330}, {13, 360}, {14, 390}, {15, 430}, {16, 470}, {22, 820}}},
    {Series::e48, 48, 3, {}},
    {Series::e96, 96, 3, {}},
    {Series::e192, 192, 3, {{185, 920}}},
};

// The n-th root of ten to the i, rounded half up to the series' digits, in hundredths.
int rounded_root(int i, int count, int digits) {
    const double exact = std::pow(10.0, static_cast<double>(i) / count);
    const double unit = digits == 2 ? 10 : 1;  // in hundredths
    return static_cast<int>(std::floor(exact * 100 / unit + 0.5) * unit);
}

TEST(Series, EveryValueIsTheStandards) {
    for (const Standard& s : standards) {
        const auto values = series_values(s.series);
        ASSERT_EQ(values.size(), static_cast<size_t>(s.count));
        for (int i = 0; i < s.count; ++i) {
            const auto kept = s.kept.find(i);
            const int expected = kept != s.kept.end() ? kept->second : rounded_root(i, s.count, s.digits);
            EXPECT_EQ(values[static_cast<size_t>(i)], expected) << "E" << s.count << ", value " << i;
        }
    }
    // The coarser series are every second value of the next one.
    for (auto [coarse, fine] : {std::pair{Series::e6, Series::e12}, {Series::e12, Series::e24}, {Series::e48, Series::e96},
                                {Series::e96, Series::e192}})
        for (size_t i = 0; i < series_values(coarse).size(); ++i)
            EXPECT_EQ(series_values(coarse)[i], series_values(fine)[2 * i]);
    EXPECT_TRUE(series_values(Series::none).empty());
}

struct Rounding {
    Series series;
    float value, nearest;
};

const Rounding roundings[] = {
    // A value of the series stays, in any decade.
    {Series::e24, 22e-9f, 22e-9f},
    {Series::e24, 4.7e3f, 4.7e3f},
    {Series::e24, 1.0e-12f, 1.0e-12f},
    {Series::e24, 9.1e6f, 9.1e6f},
    {Series::e192, 9.2e-6f, 9.2e-6f},
    {Series::e96, 976.0f, 976.0f},
    // The decade's edges: past the last value the next is the next decade's first.
    {Series::e24, 9.9f, 10.0f},
    {Series::e24, 0.99e-9f, 1.0e-9f},
    {Series::e6, 8.5e3f, 10.0e3f},
    {Series::e6, 8.0e3f, 6.8e3f},
    {Series::e192, 9.95f, 10.0f},
    {Series::e192, 9.93f, 9.88f},
    {Series::e24, 1.02f, 1.0f},
    // Between two values, the side of their geometric mean decides:
    // sqrt(1.0 * 1.1) = 1.0488.
    {Series::e24, 1.0487f, 1.0f},
    {Series::e24, 1.0489f, 1.1f},
    // sqrt(2.2 * 2.7) = 2.4372, E12.
    {Series::e12, 2.437e-8f, 2.2e-8f},
    {Series::e12, 2.438e-8f, 2.7e-8f},
    // The historical values are values: 9.19 is not in E192, 9.20 is.
    {Series::e192, 9.19f, 9.2f},
    {Series::e24, 3.05e3f, 3.0e3f},
    {Series::e24, 8.3e-12f, 8.2e-12f},
};

TEST(Series, TheNearestValueOnALogarithmicScale) {
    for (const Rounding& r : roundings)
        EXPECT_EQ(nearest_in_series(r.value, r.series), r.nearest) << r.value << " in series " << static_cast<int>(r.series);
    // Nothing to round.
    EXPECT_EQ(nearest_in_series(1.2345f, Series::none), 1.2345f);
    EXPECT_EQ(nearest_in_series(0.0f, Series::e24), 0.0f);
}

TEST(Series, EveryValueOfEverySeriesInManyDecadesIsItsOwnNearest) {
    for (const Standard& s : standards)
        for (short v : series_values(s.series))
            for (int e = -14; e <= 12; ++e) {
                const float value = std::stof(std::to_string(v) + "e" + std::to_string(e - 2));
                EXPECT_EQ(nearest_in_series(value, s.series), value) << v << "e" << e - 2;
            }
}

// The ladder through the decades is every value in turn, each as
// nearest_in_series stores it, and every value's own step is where the
// greatest value at or below it is.
TEST(Series, TheLadderThroughTheDecadesStepsFromValueToValue) {
    for (const Standard& s : standards) {
        const int n = s.count;
        for (int step = -14 * n; step <= 12 * n; ++step) {
            const int decade = step >= 0 ? step / n : -((n - 1 - step) / n);
            const short v = series_values(s.series)[static_cast<size_t>(step - decade * n)];
            const float value = std::stof(std::to_string(v) + "e" + std::to_string(decade - 2));
            ASSERT_EQ(series_step(s.series, step), value) << "E" << n << ", step " << step;
            EXPECT_LT(series_step(s.series, step - 1), value) << "E" << n << ", step " << step;
            EXPECT_EQ(step_at_or_below(value, s.series), step) << "E" << n << ", " << value;
            // Between two values, the lower one's step.
            const double between = std::sqrt(static_cast<double>(value) * series_step(s.series, step + 1));
            EXPECT_EQ(step_at_or_below(between, s.series), step) << "E" << n << ", " << between;
            EXPECT_EQ(step_at_or_below(std::nextafter(static_cast<double>(value), 0.0), s.series), step - 1)
                << "E" << n << ", just below " << value;
        }
    }
    EXPECT_EQ(series_step(Series::e24, 0), 1.0f);
    EXPECT_EQ(series_step(Series::e24, -1), 0.91f);
    EXPECT_EQ(series_step(Series::e12, 24), 100.0f);
}

}  // namespace
