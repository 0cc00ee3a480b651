// A filter told as engineers tell it, by its pass band and its stop band:
// the order and the cutoff against the family's poles and against scipy's
// closed forms of buttord and cheb1ord, the netlist against ngspice.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ngspice.h"
#include "poles.h"
#include "process.h"

namespace {

using namespace test;
using Json = nlohmann::ordered_json;

struct Family {
    const char* option;
    bool bessel;
    double ripple_db;  // 0 for Butterworth and Bessel
};

const Family families[] = {{"--butterworth", false, 0},    {"--bessel", true, 0},      {"--chebyshev=0.1", false, 0.1},
                           {"--chebyshev=0.5", false, 0.5}, {"--chebyshev=1", false, 1}, {"--chebyshev=0.25", false, 0.25}};

Poles poles_of(const Family& f, int n) { return f.bessel ? bessel_poles(n) : chebyshev_poles(n, f.ripple_db); }

// The low-pass prototype's attenuation from 0 dB at x times its reference
// frequency; a high-pass one's at 1/x of it.
double attenuation(const Poles& poles, double x) {
    Complex h = 1;
    for (const Complex& p : poles) h *= -p / (Complex(0, x) - p);
    return -20 * std::log10(std::abs(h));
}

// Where the prototype is attenuated exactly db: its response falls all the
// way.
double ratio_at(const Poles& poles, double db) {
    double low = 1e-5, high = 1e5;
    for (int i = 0; i < 200; ++i) {
        const double middle = std::sqrt(low * high);
        (attenuation(poles, middle) < db ? low : high) = middle;
    }
    return std::sqrt(low * high);
}

struct Limits {
    bool lowpass;
    double pass_hz, pass_db, stop_hz, stop_db;

    double steepness() const { return lowpass ? stop_hz / pass_hz : pass_hz / stop_hz; }
};

// The pass-band edge as a multiple of the family's reference frequency: a
// ripple's edge, or where the response is attenuated as much as allowed.
double pass_ratio(const Family& f, int n, const Limits& l) { return f.ripple_db > 0 ? 1 : ratio_at(poles_of(f, n), l.pass_db); }

double stop_attenuation(const Family& f, int n, const Limits& l) {
    return attenuation(poles_of(f, n), pass_ratio(f, n, l) * l.steepness());
}

// The smallest order meeting both, from 0 dB; 0 for none up to 20, -1 where
// an order lies too near the stop band's limit for the parts' rounding.
int poles_order(const Family& f, const Limits& l) {
    for (int n = 2; n <= 20; ++n) {
        const double db = stop_attenuation(f, n, l);
        if (std::abs(db - l.stop_db) < 0.01) return -1;
        if (db >= l.stop_db) return n;
    }
    return 0;
}

// scipy.signal's buttord and cheb1ord, analog, in closed form.
int buttord(const Limits& l) {
    const double ratio = (std::pow(10, l.stop_db / 10) - 1) / (std::pow(10, l.pass_db / 10) - 1);
    return static_cast<int>(std::ceil(std::log10(ratio) / (2 * std::log10(l.steepness()))));
}

int cheb1ord(const Limits& l) {
    const double ratio = (std::pow(10, l.stop_db / 10) - 1) / (std::pow(10, l.pass_db / 10) - 1);
    return static_cast<int>(std::ceil(std::acosh(std::sqrt(ratio)) / std::acosh(l.steepness())));
}

std::string number(double v) {
    std::ostringstream s;
    s.precision(10);
    s << v;
    return s.str();
}

Arguments arguments_of(const Family& f, const Limits& l, std::vector<std::string> more) {
    Arguments a = {f.option, l.lowpass ? "--lowpass" : "--highpass", l.lowpass ? "-R" : "-C", l.lowpass ? "10k" : "10n",
                   "--passband=" + number(l.pass_hz) + ":" + number(l.pass_db),
                   "--stopband=" + number(l.stop_hz) + ":" + number(l.stop_db)};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

std::string name_of(const Family& f, const Limits& l) {
    return std::string(f.option) + (l.lowpass ? " low-pass " : " high-pass ") + number(l.pass_hz) + ":" +
           number(l.pass_db) + " " + number(l.stop_hz) + ":" + number(l.stop_db);
}

std::vector<Limits> limits_table() {
    std::vector<Limits> all;
    // The 48 kHz converter's anti-aliasing filter, and gentler ones.
    const Limits lows[] = {{true, 20e3, 0.1, 28e3, 60}, {true, 1e3, 1, 3e3, 40}, {true, 1e3, 0.5, 2e3, 30},
                           {true, 1e3, 3, 1.5e3, 20},   {true, 5e3, 0.25, 12e3, 50}};
    for (const Limits& l : lows) {
        all.push_back(l);
        all.push_back({false, l.stop_hz, l.pass_db, l.pass_hz, l.stop_db});
    }
    return all;
}

// Every family: the smallest order whose response meets both from 0 dB,
// its cutoff where the pass band puts it, and the order below it missing
// the stop band.
TEST(Passband, TheOrderAndTheCutoffAreThePolesOwn) {
    for (const Family& f : families)
        for (const Limits& l : limits_table()) {
            if (f.ripple_db > l.pass_db) continue;
            const std::string what = name_of(f, l);
            const int expected = poles_order(f, l);
            if (expected < 0) continue;
            const Finished run = run_command(arguments_of(f, l, {"--format=json"}));
            if (expected == 0) {
                EXPECT_EQ(run.status, 1) << what << described(run);
                EXPECT_NE(run.error.find("no order up to 20 attenuates"), std::string::npos) << what << run.error;
                continue;
            }
            ASSERT_EQ(run.status, 0) << what << described(run);
            const Json j = Json::parse(run.output);
            EXPECT_EQ(j["order"], expected) << what;
            EXPECT_EQ(j["synthesis"], "poles") << what;
            EXPECT_EQ(j["passband_met"], true) << what;
            EXPECT_EQ(j["stopband_met"], true) << what;
            EXPECT_NEAR(j["stopband_attenuation_db"].get<double>(), stop_attenuation(f, expected, l), 1e-4) << what;
            EXPECT_LE(j["passband_attenuation_db"].get<double>(), l.pass_db + 1e-9) << what;
            const double x = pass_ratio(f, expected, l);
            const double cutoff = l.lowpass ? l.pass_hz / x : l.pass_hz * x;
            EXPECT_NEAR(j["cutoff_hz"].get<double>() / cutoff, 1, 2e-7) << what;
            const Finished below = run_command(arguments_of(f, l, {"--format=json", "-n", std::to_string(expected - 1)}));
            if (expected == 2) continue;
            ASSERT_EQ(below.status, 0) << what << described(below);
            EXPECT_EQ(Json::parse(below.output)["stopband_met"], false) << what;
        }
}

// Where scipy names an order, it is the program's: Butterworth, and the
// Chebyshev of odd order with the pass band's attenuation as its ripple.
TEST(Passband, TheOrderIsScipysForButterworthAndOddChebyshev) {
    for (const Limits& l : limits_table()) {
        const int butterworth = buttord(l);
        const Finished b = run_command(arguments_of(families[0], l, {"--format=json"}));
        if (butterworth > 20) {
            EXPECT_EQ(b.status, 1) << name_of(families[0], l);
        } else {
            ASSERT_EQ(b.status, 0) << name_of(families[0], l) << described(b);
            EXPECT_EQ(Json::parse(b.output)["order"], butterworth) << name_of(families[0], l);
        }
        const int chebyshev = cheb1ord(l);
        if (chebyshev % 2 == 0 || l.pass_db > 3) continue;
        const std::string option = "--chebyshev=" + number(l.pass_db);
        const Family asked{option.c_str(), false, l.pass_db};
        const Finished c = run_command(arguments_of(asked, l, {"--format=json"}));
        ASSERT_EQ(c.status, 0) << name_of(asked, l) << described(c);
        EXPECT_EQ(Json::parse(c.output)["order"], chebyshev) << name_of(asked, l);
    }
}

// The order scipy's cheb1ord names for an even order is measured from the
// peak: from 0 dB it misses the stop band by half the ripple.
TEST(Passband, AnEvenChebyshevIsMeasuredFromZeroDecibels) {
    const Arguments a = {"--chebyshev=0.5", "--lowpass", "-R", "10k", "--passband=20k:1", "--stopband=28k:60", "--format=json"};
    const Json chosen = Json::parse(run_command(a).output);
    EXPECT_EQ(chosen["order"], 11);
    Arguments ten = a;
    ten.insert(ten.end(), {"-n", "10"});
    const Finished f = run_command(ten);
    const Json j = Json::parse(f.output);
    EXPECT_NEAR(j["stopband_attenuation_db"].get<double>(), 59.65, 0.005);
    EXPECT_EQ(j["stopband_met"], false);
    EXPECT_NE(f.error.find("warning: the design as built attenuates 59.65 dB at 28.00 kHz"), std::string::npos) << f.error;
}

// ngspice of the netlist sees what the program says: the pass band's edge
// and the stop band's attenuation, and both limits kept.
TEST(Passband, TheNetlistKeepsBothLimitsInNgspice) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    const Limits cases[] = {{true, 20e3, 0.1, 28e3, 60}, {false, 3e3, 1, 1e3, 40}, {true, 1e3, 0.5, 2e3, 30}};
    for (const Family& f : {families[0], families[1], families[2], families[4]})
        for (const Limits& l : cases) {
            const std::string what = name_of(f, l);
            if (f.ripple_db > l.pass_db || poles_order(f, l) <= 0) continue;
            const Json j = Json::parse(run_command(arguments_of(f, l, {"--format=json"})).output);
            const Finished spice = run_command(arguments_of(f, l, {"--format=spice"}));
            ASSERT_EQ(spice.status, 0) << what << described(spice);
            const double pass = -simulated_db_at(spice.output, l.pass_hz), stop = -simulated_db_at(spice.output, l.stop_hz);
            EXPECT_LE(pass, l.pass_db + 0.001) << what;
            EXPECT_GE(stop, l.stop_db) << what;
            EXPECT_NEAR(stop, j["stopband_attenuation_db"].get<double>(), 0.01) << what;
            if (f.ripple_db == 0) {
                EXPECT_NEAR(pass, l.pass_db, 0.001) << what;
            }
        }
}

// Rounded parts move a design placed exactly on the edge: its cutoff is
// moved until its parts keep the pass band, as ngspice of its netlist shows.
TEST(Passband, RoundedPartsStillKeepThePassBand) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    const Arguments a = {"--butterworth", "--lowpass", "-n", "5", "-R", "22k", "--passband=1k:1", "--series=E24"};
    Arguments json = a, spice = a;
    json.push_back("--format=json");
    spice.push_back("--format=spice");
    const Finished f = run_command(json);
    ASSERT_EQ(f.status, 0) << described(f);
    EXPECT_EQ(f.error, "");
    const Json j = Json::parse(f.output);
    EXPECT_EQ(j["passband_met"], true);
    EXPECT_GT(j["cutoff_hz"].get<double>(), 1144.68);
    const double at_edge = -simulated_db_at(run_command(spice).output, 1000);
    EXPECT_LE(at_edge, 1.0);
    EXPECT_NEAR(at_edge, j["passband_attenuation_db"].get<double>(), 0.01);
}

// Parts that keep it nowhere near: said on standard error, the design still
// written.
TEST(Passband, PartsThatCannotKeepItAreSaidSo) {
    const Finished f = run_command({"--butterworth", "--lowpass", "-n", "4", "-R", "10k", "--passband=10k:0.5",
                                    "--series=E24", "--opamp-gbw=30k", "--format=json"});
    EXPECT_EQ(f.status, 0) << described(f);
    EXPECT_EQ(Json::parse(f.output)["passband_met"], false);
    EXPECT_TRUE(f.error.starts_with("quelvane: warning: no cutoff near the pass band's lets these parts keep it: "
                                    "the design as built is "))
        << f.error;
    EXPECT_TRUE(f.error.ends_with(" dB down by 10.00 kHz, more than the 0.5 dB allowed\n")) << f.error;
}

TEST(Passband, WhatTheLineCannotAsk) {
    struct Case {
        Arguments arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--lowpass", "-R", "10k", "--passband=20k:0.1", "--stopband=28k:60", "-f", "1k"},
         "--passband places the cutoff; it does not go with --cutoff"},
        {{"--lowpass", "-R", "10k", "--passband=20k:0.1", "-n", "4", "--cutoff-at=3db"},
         "--passband places the cutoff; it does not go with --cutoff-at"},
        {{"--lowpass", "-R", "10k", "--passband=28k:0.1", "--stopband=28k:60"},
         "--passband needs a frequency below the stop band's for a low-pass design"},
        {{"--highpass", "-C", "1n", "--passband=20k:0.1", "--stopband=28k:60"},
         "--passband needs a frequency above the stop band's for a high-pass design"},
        {{"--lowpass", "-R", "10k", "--passband=20k:0", "--stopband=28k:60"},
         "--passband expects an attenuation above 0 dB after the frequency, such as 20k:0.1, not '0'"},
        {{"--lowpass", "-R", "10k", "--passband=20k:-1", "--stopband=28k:60"},
         "--passband expects an attenuation above 0 dB after the frequency, such as 20k:0.1, not '-1'"},
        {{"--lowpass", "-R", "10k", "--passband=20k:60", "--stopband=28k:60"},
         "--passband needs an attenuation below the stop band's"},
        {{"--lowpass", "-R", "10k", "--passband=20k:0.1"}, "--passband needs --stopband=FREQ:DB to find the order, or --order=N"},
        {{"--lowpass", "-R", "10k", "--passband=20k", "-n", "4"},
         "--passband expects a frequency and an attenuation such as 20k:0.1, not '20k'"},
    };
    for (const Case& c : cases) {
        Arguments a = {"--butterworth"};
        a.insert(a.end(), c.arguments.begin(), c.arguments.end());
        const Finished f = run_command(a);
        EXPECT_EQ(f.status, 2) << c.message;
        EXPECT_EQ(f.output, "") << c.message;
        EXPECT_EQ(f.error, "quelvane: " + c.message + "\nTry 'quelvane --help'.\n");
    }
    const Finished ripple = run_command({"--chebyshev=0.5", "--lowpass", "-R", "10k", "--passband=20k:0.25", "-n", "4"});
    EXPECT_EQ(ripple.status, 2);
    EXPECT_EQ(ripple.error, "quelvane: --chebyshev's ripple is more than the 0.25 dB --passband allows\nTry 'quelvane --help'.\n");
}

// With a pass band the table compares each family at the cutoff the pass
// band gives it: the Chebyshev ripples it allows, and its own.
TEST(Passband, TheFamiliesTableComparesEachAtItsCutoff) {
    struct Case {
        double pass_db;
        std::vector<double> ripples;
    };
    const Case cases[] = {{0.3, {0.25, 0.3}}, {1, {0.25, 0.5, 1}}, {0.01, {0.01}}, {5, {0.25, 0.5, 1, 2}}};
    for (const Case& c : cases) {
        const Limits l{true, 1e3, c.pass_db, 3e3, 60};
        const Finished f = run_command({"--format=families", "--lowpass", "-R", "10k", "--passband=1k:" + number(c.pass_db),
                                        "--stopband=3k:60"});
        ASSERT_EQ(f.status, 0) << c.pass_db << described(f);
        std::istringstream lines(f.output);
        std::string line;
        std::getline(lines, line);
        EXPECT_TRUE(line.starts_with("family,ripple_db,order,cutoff_hz,attenuation_db,peak_group_delay_s")) << line;
        std::vector<std::string> expected = {"butterworth,0", "bessel,0"};
        for (double r : c.ripples) expected.push_back("chebyshev," + number(r));
        std::size_t row = 0;
        while (std::getline(lines, line)) {
            ASSERT_LT(row, expected.size()) << c.pass_db << ": " << line;
            EXPECT_TRUE(line.starts_with(expected[row] + ",")) << c.pass_db << ": " << line;
            std::vector<std::string> cells;
            std::istringstream in(line);
            for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
            const Family family{"", row == 1, row < 2 ? 0 : c.ripples[row - 2]};
            const int order = poles_order(family, l);
            if (order > 0) {
                EXPECT_EQ(cells[2], std::to_string(order)) << line;
                const double cutoff = l.pass_hz / pass_ratio(family, order, l);
                EXPECT_NEAR(std::stod(cells[3]) / cutoff, 1, 1e-5) << line;
            }
            ++row;
        }
        EXPECT_EQ(row, expected.size()) << c.pass_db;
    }
}

}  // namespace
