// The order a stop band asks for, and the table of families, against each
// family's response worked out from its poles.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "poles.h"
#include "process.h"

namespace {

using namespace test;
using Json = nlohmann::ordered_json;

// The family's attenuation in dB at ratio times the cutoff (low-pass) or
// the cutoff over ratio (high-pass), with every section's gain one in its
// pass band.
double poles_attenuation(int family, int order, double ratio) {
    Complex h = 1;
    for (const Complex& p : reference_poles(family, order)) h *= -p / (Complex(0, ratio) - p);
    return -20 * std::log10(std::abs(h));
}

// The smallest order whose poles attenuate at least db; 0 for none.
int poles_order(int family, double ratio, double db) {
    for (int n = 2; n <= 20; ++n)
        if (poles_attenuation(family, n, ratio) >= db) return n;
    return 0;
}

// Whether an order's attenuation lies so near db that the table's own
// rounding of the poles could put it on either side.
bool near_a_boundary(int family, double ratio, double db) {
    for (int n = 2; n <= 20; ++n)
        if (std::abs(poles_attenuation(family, n, ratio) - db) < 0.1) return true;
    return false;
}

Arguments asking(int family, bool lowpass, const std::string& stopband, std::vector<std::string> more = {}) {
    Arguments a = {family_option(family), lowpass ? "--lowpass" : "--highpass", "-f", "1k", lowpass ? "-R" : "-C",
                   lowpass ? "10k" : "10n", "--stopband=" + stopband, "--format=json"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

std::string hz(double value) {
    std::ostringstream s;
    s.precision(10);
    s << value;
    return s.str();
}

TEST(Stopband, TheSmallestOrderThatMeetsItByTheFamilysPoles) {
    constexpr double ratios[] = {1.3, 2, 3, 5};
    constexpr double attenuations[] = {3, 20, 40, 60};
    for (int family = 0; family < 6; ++family)
        for (const bool lowpass : {true, false})
            for (double ratio : ratios)
                for (double db : attenuations) {
                    if (near_a_boundary(family, ratio, db)) continue;
                    const double at = lowpass ? 1000 * ratio : 1000 / ratio;
                    const Finished f = run_command(asking(family, lowpass, hz(at) + ":" + hz(db)));
                    const int expected = poles_order(family, ratio, db);
                    const std::string what = std::string(family_option(family)) + (lowpass ? " low" : " high") +
                                             " at " + hz(at) + " Hz for " + hz(db) + " dB";
                    if (expected == 0) {
                        EXPECT_EQ(f.status, 1) << what;
                        EXPECT_EQ(f.output, "") << what;
                        continue;
                    }
                    ASSERT_EQ(f.status, 0) << what << "\n" << described(f);
                    const Json j = Json::parse(f.output);
                    EXPECT_EQ(j["order"], expected) << what;
                    EXPECT_EQ(j["stopband_met"], true) << what;
                    EXPECT_NEAR(j["stopband_attenuation_db"].get<double>(), poles_attenuation(family, expected, ratio), 0.05)
                        << what;
                }
}

// The attenuation the design itself reaches, less or more than a hundredth
// of a dB: the order just meets it, or the next one is needed.
TEST(Stopband, AHundredthOfADecibelDecidesTheOrder) {
    struct Case {
        int family;
        bool lowpass;
        int order;
        const char* at;
    };
    constexpr Case cases[] = {{0, true, 5, "3k"}, {4, false, 4, "400"}, {2, true, 7, "1.5k"}, {5, false, 3, "500"}};
    for (const Case& c : cases) {
        const Finished given = run_command(asking(c.family, c.lowpass, std::string(c.at) + ":1", {"-n", std::to_string(c.order)}));
        ASSERT_EQ(given.status, 0) << described(given);
        const double reached = Json::parse(given.output)["stopband_attenuation_db"].get<double>();
        const Finished below = run_command(asking(c.family, c.lowpass, std::string(c.at) + ":" + hz(reached - 0.005)));
        EXPECT_EQ(Json::parse(below.output)["order"], c.order) << c.at;
        const Finished above = run_command(asking(c.family, c.lowpass, std::string(c.at) + ":" + hz(reached + 0.005)));
        ASSERT_EQ(above.status, 0) << described(above);
        EXPECT_EQ(Json::parse(above.output)["order"], c.order + 1) << c.at;
    }
}

// The Bessel table keeps the delay, not the cutoff: a higher order
// attenuates less at a given frequency.
TEST(Stopband, WhereNoOrderMeetsItTheMostThatAnyReachesIsNamed) {
    const Finished f = run_command({"--bessel", "--lowpass", "-f", "1k", "-R", "10k", "--stopband=1.5k:40", "--plot=never.svg"});
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.output, "");
    EXPECT_EQ(f.error, "quelvane: no order up to 20 attenuates 40 dB at 1.500 kHz: the most is 3.641 dB, at order 2\n");
    EXPECT_NEAR(poles_attenuation(1, 2, 1.5), 3.641, 0.01);
    EXPECT_GT(poles_attenuation(1, 2, 1.5), poles_attenuation(1, 20, 1.5));
}

// Orders whose element values leave single precision build nothing: the
// order is the least of those that build.
TEST(Stopband, OnlyOrdersThatBuildAreChosen) {
    const Finished f = run_command({"--butterworth", "--lowpass", "-f", "0.0159", "-R", "1e-37", "--stopband=1:100",
                                    "--format=json"});
    ASSERT_EQ(f.status, 0) << described(f);
    EXPECT_EQ(Json::parse(f.output)["order"], 4);
    EXPECT_EQ(Json::parse(f.output)["stopband_met"], true);
    EXPECT_EQ(run_command({"--butterworth", "--lowpass", "-n", "3", "-f", "0.0159", "-R", "1e-37"}).status, 2);
}

TEST(Stopband, AnOrderGivenStandsAndTheReportsSayWhetherItIsMet) {
    const Finished f = run_command({"--butterworth", "--lowpass", "-n", "3", "-f", "1k", "-R", "10k", "--stopband=2k:40",
                                    "--format=sections"});
    ASSERT_EQ(f.status, 0) << described(f);
    EXPECT_NE(f.output.find("\nStop band: 40 dB asked at 2.000 kHz, 18.13 dB reached: not met\n"), std::string::npos)
        << f.output;
    EXPECT_NEAR(poles_attenuation(0, 3, 2), 18.13, 0.01);
}

// Delay of a cascade with the family's poles at w rad/s: each pole's
// -Re(p) / |jw - p|^2; a high-pass design is the same at 1/w, scaled.
double poles_delay(const Poles& poles, double w) {
    double delay = 0;
    for (const Complex& p : poles) delay += -p.real() / std::norm(Complex(0, w) - p);
    return delay;
}

// The largest of a sweep fine enough that its points lie within far less
// than 1 % of the peak.
double poles_peak_delay(int family, int order, bool lowpass, double cutoff_hz) {
    const Poles poles = reference_poles(family, order);
    double most = 0;
    const double w0 = 2 * 3.141592653589793 * cutoff_hz;
    for (int i = 0; i <= 100000; ++i) {
        const double w = std::pow(10.0, -2 + 4.0 * i / 100000);
        // Low-pass: delay(w) / w0. High-pass: H(1/s), so delay(1/w) / (w^2 w0).
        most = std::max(most, lowpass ? poles_delay(poles, w) / w0 : poles_delay(poles, 1 / w) / (w * w * w0));
    }
    return most;
}

TEST(Stopband, TheTableOfFamilies) {
    struct Case {
        bool lowpass;
        const char* stopband;
        double ratio, db;
    };
    // The last asks for order 10, where a Chebyshev 2 dB design's delay
    // peaks sharply (a Q near 30).
    const Case cases[] = {{true, "3k", 3, 40}, {false, "333", 1000 / 333.0, 40}, {true, "1.3k", 1.3, 60}};
    for (const auto& [lowpass, stopband, ratio, db] : cases) {
        const Finished f = run_command({lowpass ? "--lowpass" : "--highpass", "-f", "1k", lowpass ? "-R" : "-C",
                                        lowpass ? "10k" : "10n", "--stopband=" + std::string(stopband) + ":" + hz(db),
                                        "--format=families"});
        ASSERT_EQ(f.status, 0) << described(f);
        std::istringstream rows(f.output);
        std::string line;
        std::getline(rows, line);
        EXPECT_EQ(line, "family,ripple_db,order,attenuation_db,peak_group_delay_s,overshoot_percent,settling_time_s");
        constexpr const char* keys[] = {"butterworth", "bessel", "chebyshev", "chebyshev", "chebyshev", "chebyshev"};
        constexpr const char* ripples[] = {"0", "0", "0.25", "0.5", "1", "2"};
        for (int family = 0; family < 6; ++family) {
            ASSERT_TRUE(std::getline(rows, line));
            const int order = poles_order(family, ratio, db);
            std::istringstream cells(line);
            std::string key, ripple, n, attenuation, delay;
            std::getline(cells, key, ',');
            std::getline(cells, ripple, ',');
            std::getline(cells, n, ',');
            std::getline(cells, attenuation, ',');
            std::getline(cells, delay, ',');
            EXPECT_EQ(key, keys[family]);
            EXPECT_EQ(ripple, ripples[family]);
            EXPECT_EQ(n, order == 0 ? "" : std::to_string(order)) << line;
            // Where no order meets it, the order that comes nearest.
            int shown = order;
            for (int n = 2; order == 0 && n <= 20; ++n)
                if (shown == 0 || poles_attenuation(family, n, ratio) > poles_attenuation(family, shown, ratio)) shown = n;
            EXPECT_NEAR(std::stod(attenuation), poles_attenuation(family, shown, ratio), 0.05) << line;
            const double peak = poles_peak_delay(family, shown, lowpass, 1000);
            EXPECT_NEAR(std::stod(delay) / peak, 1, 0.01) << line;
        }
        EXPECT_FALSE(std::getline(rows, line));
    }
}

TEST(Stopband, RefusedCommandLines) {
    struct Case {
        Arguments arguments;
        const char* message;
    };
    const Arguments low = {"--butterworth", "--lowpass", "-f", "1k", "-R", "10k"};
    const auto with = [&](std::initializer_list<std::string> more, Arguments base) {
        base.insert(base.end(), more);
        return base;
    };
    const Arguments table = {"--lowpass", "-f", "1k", "-R", "10k", "--format=families"};
    const Case cases[] = {
        {with({"--stopband=500:40"}, low), "--stopband needs a frequency above the cutoff for a low-pass design"},
        {{"--bessel", "--highpass", "-f", "1k", "-C", "1n", "--stopband=2k:40"},
         "--stopband needs a frequency below the cutoff for a high-pass design"},
        {with({"--stopband=3k"}, low), "--stopband expects a frequency and an attenuation such as 5k:40, not '3k'"},
        {with({"--stopband=:40"}, low), "--stopband expects a frequency and an attenuation such as 5k:40, not ':40'"},
        {with({"--stopband=3k:"}, low), "--stopband expects a frequency and an attenuation such as 5k:40, not '3k:'"},
        {with({"--stopband=3k:0"}, low),
         "--stopband expects an attenuation above 0 dB after the frequency, such as 5k:40, not '0'"},
        {with({"--stopband=3k:-5dB"}, low),
         "--stopband expects an attenuation above 0 dB after the frequency, such as 5k:40, not '-5dB'"},
        {table, "--format=families needs --stopband=FREQ:DB"},
        {with({"--stopband=3k:40", "--bessel"}, table), "--format=families compares every family; it does not go with --bessel"},
        {with({"--stopband=3k:40", "-n", "4"}, table), "--format=families compares every family; it does not go with --order"},
        {with({"--stopband=3k:40", "--trials=10"}, table), "--format=families compares every family; it does not go with --trials"},
        {with({"--stopband=3k:40", "--capacitors=E12"}, table),
         "--format=families compares every family; it does not go with --capacitors"},
    };
    for (const Case& c : cases) {
        const Finished f = run_command(c.arguments);
        EXPECT_EQ(f.status, 2) << c.message;
        EXPECT_EQ(f.output, "") << c.message;
        EXPECT_EQ(f.error, "quelvane: " + std::string(c.message) + "\nTry 'quelvane --help'.\n");
    }
}

}  // namespace
