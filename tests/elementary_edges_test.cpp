// The elementary functions' special values as C gives them (signed zeros,
// infinities, NaNs, overflow and underflow), and their monotony over runs
// of consecutive doubles where the methods change: at the ends of tables,
// series and reductions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "numeric/elementary.h"

namespace {

namespace math = quelvane::math;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// The double nearest to pi. Halving and quartering it is exact, so pi / 2 and pi / 4 are the
// nearest doubles to their true values too.
constexpr double pi = 3.141592653589793;

// The same double: the same sign of zero, both NaN or the same value.
bool same(double a, double b) { return std::isnan(a) ? std::isnan(b) : std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Hexadecimal notation shows every bit, so neighbouring doubles look different in a message. The
// longest finite result, with sign and a four-digit exponent, has 24 characters and fits the
// buffer easily.
std::string text(double x) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%a", x);
    return buffer;
}

struct Unary {
    const char* name;
    double (*f)(double);
    double x, expected;
};

// The finite rows sit on either side of a limit. Half the least subnormal is 2^-1075, whose
// logarithm is about -745.13: exp(-745.1) still rounds up to 2^-1074, while exp(-745.2) rounds to
// 0. At the top, exp overflows just above 709.78 and sinh and cosh just above 710.47, hence 710
// and 711. The odd functions must keep the sign of zero and return the least subnormal unchanged.
TEST(ElementaryEdges, UnarySpecialValuesAsC) {
    const Unary cases[] = {
        {"exp", math::exp, -inf, 0},      {"exp", math::exp, inf, inf},   {"exp", math::exp, nan, nan},
        {"exp", math::exp, 0, 1},         {"exp", math::exp, -0.0, 1},    {"exp", math::exp, 710, inf},
        {"exp", math::exp, 1e300, inf},   {"exp", math::exp, -746, 0},    {"exp", math::exp, -1e300, 0},
        {"exp", math::exp, -745.2, 0},    {"exp", math::exp, -745.1, 0x1p-1074},
        {"log", math::log, 0, -inf},      {"log", math::log, -0.0, -inf}, {"log", math::log, -1, nan},
        {"log", math::log, -inf, nan},    {"log", math::log, inf, inf},   {"log", math::log, nan, nan},
        {"log", math::log, 1, 0},
        {"log10", math::log10, 0, -inf},  {"log10", math::log10, -0.0, -inf}, {"log10", math::log10, -1e-300, nan},
        {"log10", math::log10, -inf, nan}, {"log10", math::log10, inf, inf},  {"log10", math::log10, nan, nan},
        {"log10", math::log10, 1, 0},
        {"sin", math::sin, 0, 0},         {"sin", math::sin, -0.0, -0.0}, {"sin", math::sin, inf, nan},
        {"sin", math::sin, -inf, nan},    {"sin", math::sin, nan, nan},   {"sin", math::sin, -0x1p-1074, -0x1p-1074},
        {"cos", math::cos, 0, 1},         {"cos", math::cos, -0.0, 1},    {"cos", math::cos, inf, nan},
        {"cos", math::cos, -inf, nan},    {"cos", math::cos, nan, nan},
        {"sinh", math::sinh, 0, 0},       {"sinh", math::sinh, -0.0, -0.0}, {"sinh", math::sinh, inf, inf},
        {"sinh", math::sinh, -inf, -inf}, {"sinh", math::sinh, nan, nan},  {"sinh", math::sinh, 711, inf},
        {"sinh", math::sinh, -711, -inf}, {"sinh", math::sinh, 0x1p-1074, 0x1p-1074},
        {"cosh", math::cosh, 0, 1},       {"cosh", math::cosh, -0.0, 1},  {"cosh", math::cosh, inf, inf},
        {"cosh", math::cosh, -inf, inf},  {"cosh", math::cosh, nan, nan}, {"cosh", math::cosh, -711, inf},
        {"asinh", math::asinh, 0, 0},     {"asinh", math::asinh, -0.0, -0.0}, {"asinh", math::asinh, inf, inf},
        {"asinh", math::asinh, -inf, -inf}, {"asinh", math::asinh, nan, nan},
        {"asinh", math::asinh, -0x1p-1074, -0x1p-1074},
    };
    // same compares bit patterns, so a 0 where -0.0 is due fails here although == would accept it.
    for (const Unary& c : cases)
        EXPECT_TRUE(same(c.f(c.x), c.expected)) << c.name << "(" << text(c.x) << ") = " << text(c.f(c.x))
                                                << ", not " << text(c.expected);
}

// The arguments stand in the order of the call: base and exponent for pow, y and then x for atan2.
struct Binary {
    double a, b, expected;
};

// An exponent of zero or a base of 1 gives 1 even beside a NaN. With a zero or infinite base, only
// an odd whole exponent keeps the sign: -0.0 to the -3 is -inf, but to the -2 or -0.5 it is inf. A
// negative finite base needs a whole exponent, and 0x1p60 counts as an even one, so (-2)^(2^60) is
// inf. 2^-1075 lies halfway between 0 and the least subnormal and goes to the even one, 0.
TEST(ElementaryEdges, PowSpecialValuesAsC) {
    const Binary cases[] = {
        {nan, 0, 1},       {nan, -0.0, 1},   {1, nan, 1},       {1, inf, 1},       {1, -inf, 1},
        {nan, 1, nan},     {2, nan, nan},    {-1, inf, 1},      {-1, -inf, 1},
        {0.5, -inf, inf},  {-0.5, -inf, inf}, {2, -inf, 0},     {-2, -inf, 0},
        {0.5, inf, 0},     {-0.5, inf, 0},   {2, inf, inf},     {-2, inf, inf},
        {0, -3, inf},      {-0.0, -3, -inf}, {0, -2, inf},      {-0.0, -2, inf},   {-0.0, -0.5, inf},
        {0, 3, 0},         {-0.0, 3, -0.0},  {-0.0, 2, 0},      {-0.0, 0.5, 0},
        {-inf, -3, -0.0},  {-inf, -2, 0},    {-inf, -0.5, 0},   {-inf, 3, -inf},   {-inf, 2, inf},
        {-inf, 0.5, inf},  {inf, -1, 0},     {inf, 0.5, inf},
        {-2, 0.5, nan},    {-8, 1.0 / 3, nan}, {-2, 3, -8},     {-2, -2, 0.25},    {-3, 2, 9},
        {-2, 0x1p60, inf}, {-0.5, 0x1p60, 0},
        {10, 400, inf},    {10, -400, 0},    {0x1p-1074, 2, 0}, {0x1p1023, 2, inf}, {2, -1074, 0x1p-1074},
        {2, -1075, 0},     {2, 1024, inf},   {1e300, 1e300, inf}, {1e-300, 1e300, 0}, {1e300, -1e300, 0},
        {1 + 0x1p-52, 0x1p70, inf}, {1 - 0x1p-53, 0x1p70, 0},
    };
    for (const Binary& c : cases)
        EXPECT_TRUE(same(math::pow(c.a, c.b), c.expected))
            << "pow(" << text(c.a) << ", " << text(c.b) << ") = " << text(math::pow(c.a, c.b)) << ", not " << text(c.expected);
}

TEST(ElementaryEdges, Atan2QuadrantsAndSignedZerosAsC) {
    // The last constant is written out because 3 * pi / 4 would round once more on the way and
    // need not give the double nearest to the true angle.
    const double half = pi / 2, quarter = pi / 4, three_quarters = 0x1.2d97c7f3321d2p+1;
    // The sign of a zero y picks the side of the cut along the negative x axis: y = 0 with x = -1
    // gives pi, y = -0.0 gives -pi, and x = -0.0 counts as negative too. Quotients too small for a
    // double still have to come out right: -1e-300 over 1e300 gives -0.0, and the same smallness
    // beside a negative x leaves pi.
    const Binary cases[] = {
        {0, 0, 0},            {-0.0, 0, -0.0},       {0, -0.0, pi},        {-0.0, -0.0, -pi},
        {0, 1, 0},            {-0.0, 1, -0.0},       {0, -1, pi},          {-0.0, -1, -pi},
        {1, 0, half},         {1, -0.0, half},       {-1, 0, -half},       {-1, -0.0, -half},
        {1, inf, 0},          {-1, inf, -0.0},       {1, -inf, pi},        {-1, -inf, -pi},
        {inf, 1, half},       {-inf, -1, -half},     {inf, inf, quarter},  {-inf, inf, -quarter},
        {inf, -inf, three_quarters}, {-inf, -inf, -three_quarters},
        {nan, 1, nan},        {1, nan, nan},         {nan, nan, nan},
        {1, 1, quarter},      {-1, -1, -three_quarters}, {1, -1, three_quarters},
        {0x1p-1074, 1, 0x1p-1074}, {0x1p-1074, -1, pi}, {1, 0x1p-1074, half}, {1e300, 1e-300, half},
        {1e-300, -1e300, pi}, {-1e-300, 1e300, -0.0},
    };
    for (const Binary& c : cases)
        EXPECT_TRUE(same(math::atan2(c.a, c.b), c.expected))
            << "atan2(" << text(c.a) << ", " << text(c.b) << ") = " << text(math::atan2(c.a, c.b)) << ", not "
            << text(c.expected);
}

// f over count consecutive doubles from start on, never against direction.
std::string monotony_broken(const std::function<double(double)>& f, double start, int count, int direction) {
    // The result is empty when the order holds, otherwise it names the first pair of neighbours
    // that breaks it. That pair is enough to repeat the failure, as both are printed exactly.
    double x = start, previous = f(x);
    for (int i = 0; i < count; ++i) {
        const double next_x = std::nextafter(x, inf), value = f(next_x);
        // Equal values pass, since many neighbouring arguments round to the same result. With
        // direction -1 a rise makes the product negative, just as a fall does with 1. Unequal
        // finite doubles never have a difference of zero, thanks to subnormals, so a step back by
        // one ulp is seen.
        if (direction * (value - previous) < 0) return "between " + text(x) + " and " + text(next_x);
        x = next_x;
        previous = value;
    }
    return "";
}

// Back by half the count from where the method changes, then on across it.
double before(double x, int count) {
    // Steps through doubles, not by a fixed distance, so the width of the window follows the
    // point. From 1 the 20000 steps down are 2^-53 each, and the 20000 steps back up past 1 are
    // 2^-52 each. From 0 they stay among the subnormals.
    for (int i = 0; i < count / 2; ++i) x = std::nextafter(x, -inf);
    return x;
}

// Each run covers 40000 neighbouring doubles. Where two methods meet, each may be accurate and
// still disagree by an ulp in the wrong direction, which a sweep of spaced points would hardly
// hit.
TEST(ElementaryEdges, MonotoneAcrossTheMethodsSeams) {
    constexpr int run = 40000;
    using F = std::function<double(double)>;
    // direction is 1 where the function rises through the point and -1 where it falls, so it has
    // to suit the place: cos falls at pi/4 but rises at 5 pi/4. It must hold over the whole
    // window, so a point near a maximum or minimum cannot be used with it. F is a std::function so
    // that functions of two arguments can be given with one of them fixed.
    const struct {
        const char* name;
        F f;
        double at;
        int direction;
    } cases[] = {
        {"exp at 0", math::exp, 0, 1},
        {"exp at 1", math::exp, 1, 1},
        {"exp at ln2/256", math::exp, 0.6931471805599453 / 256, 1},
        {"exp at -708", math::exp, -708.4, 1},
        {"exp at -745", math::exp, -744.44, 1},
        {"exp at 709.78", math::exp, 709.78, 1},
        {"log at 1", math::log, 1, 1},
        {"log10 at 1", math::log10, 1, 1},
        {"log10 at 1 - 2^-9", math::log10, 1 - 0x1p-9, 1},
        {"log10 at 1 + 2^-8", math::log10, 1 + 0x1p-8, 1},
        {"log10 at 363/256", math::log10, 363.0 / 256, 1},
        {"log10 at 2", math::log10, 2, 1},
        {"log10 at 1000", math::log10, 1000, 1},
        {"log10 at the least normal", math::log10, 0x1p-1022, 1},
        {"pow(10, y) at 0", [](double y) { return math::pow(10, y); }, 0, 1},
        {"pow(10, y) at 3", [](double y) { return math::pow(10, y); }, 3, 1},
        {"pow(10, y) at -3", [](double y) { return math::pow(10, y); }, -3, 1},
        {"pow(x, 2.5) at 1", [](double x) { return math::pow(x, 2.5); }, 1, 1},
        {"pow(x, -1.5) at 10", [](double x) { return math::pow(x, -1.5); }, 10, -1},
        {"pow(x, 1e6) at 1", [](double x) { return math::pow(x, 1e6); }, 1, 1},
        {"sin at 0", math::sin, 0, 1},
        {"sin at 2^-26", math::sin, 0x1p-26, 1},
        {"sin at pi/4", math::sin, pi / 4, 1},
        {"sin at 3 pi/4", math::sin, 3 * pi / 4, -1},
        {"sin at 1e6", math::sin, 1e6, 1},
        {"sin at 0x1.8p21", math::sin, 0x1.8p21, 1},
        {"cos at pi/4", math::cos, pi / 4, -1},
        {"cos at 5 pi/4", math::cos, 5 * pi / 4, 1},
        {"cos at 2^-27", math::cos, 0x1p-27, -1},
        {"atan2(y, 1) at 0", [](double y) { return math::atan2(y, 1); }, 0, 1},
        {"atan2(y, 1) at 1/32", [](double y) { return math::atan2(y, 1); }, 1.0 / 32, 1},
        {"atan2(y, 1) at 1", [](double y) { return math::atan2(y, 1); }, 1, 1},
        {"atan2(y, 1) at 2^-60", [](double y) { return math::atan2(y, 1); }, 0x1p-60, 1},
        {"atan2(1, x) at 1", [](double x) { return math::atan2(1, x); }, 1, -1},
        {"atan2(1, x) at -1", [](double x) { return math::atan2(1, x); }, -1, -1},
        {"atan2(1, x) at 0", [](double x) { return math::atan2(1, x); }, 0, -1},
        {"sinh at 0", math::sinh, 0, 1},
        {"sinh at 2^-4", math::sinh, 0x1p-4, 1},
        {"sinh at -2^-4", math::sinh, -0x1p-4, 1},
        {"sinh at 25", math::sinh, 25, 1},
        {"cosh at 25", math::cosh, 25, 1},
        {"cosh at 0", math::cosh, 0, 1},
        {"cosh at 1", math::cosh, 1, 1},
        {"asinh at 0", math::asinh, 0, 1},
        {"asinh at 2^-28", math::asinh, 0x1p-28, 1},
        {"asinh at 2^28", math::asinh, 0x1p28, 1},
    };
    // The even function is recognised by equal values at -1 and 1. Its window starts at 0 and runs
    // upwards only, because before 0 it falls and would count as broken.
    for (const auto& c : cases) {
        // A direction that turns at the point itself only for cosh at 0.
        const double start = c.at == 0 && c.f(-1) == c.f(1) ? c.at : before(c.at, run);
        const std::string broken = monotony_broken(c.f, start, run, c.direction);
        EXPECT_EQ(broken, "") << c.name;
    }
}

}  // namespace
