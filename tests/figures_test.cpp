// The figures a user reads off the outputs, each checked for what it says:
// against the test's own circuits of the parts the JSON lists, or against
// what the user was told elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "circuit.h"
#include "poles.h"
#include "process.h"

namespace {

using namespace test;
using Json = nlohmann::ordered_json;

Json json_of(Arguments a) {
    a.push_back("--format=json");
    const Finished f = run_command(a);
    EXPECT_EQ(f.status, 0) << described(f);
    return Json::parse(f.output);
}

// A section's circuit from the JSON's parts, as built or ideal.
SectionCircuit circuit_of(const Json& section, bool lowpass, const char* key = "elements") {
    SectionCircuit c;
    c.lowpass = lowpass;
    c.order = section["order"];
    std::vector<std::pair<int, double>> series, others;  // by reference number
    for (const auto& [name, value] : section[key].items())
        (section["roles"][name] == "series" ? series : others).push_back({std::stoi(name.substr(1)), value});
    std::sort(series.begin(), series.end());
    std::sort(others.begin(), others.end());
    for (size_t i = 0; i < series.size(); ++i) c.series[i] = series[i].second;
    for (size_t i = 0; i < others.size(); ++i) c.elements[i] = others[i].second;
    return c;
}

// A section's gain in dB at hz, from its circuit's poles: unity in its pass
// band, a high-pass one's zeros at the origin.
double section_db(const SectionCircuit& c, double hz) {
    const Complex s(0, 2 * std::numbers::pi * hz);
    Complex h = 1;
    for (Complex p : circuit_poles(c, 0)) h *= c.lowpass ? -p / (s - p) : s / (s - p);
    return 20 * std::log10(std::abs(h));
}

// The pass band as the program compares it: three decades inside it up to
// the cutoff.
std::vector<double> pass_band(double cutoff_hz, bool lowpass) {
    std::vector<double> hz;
    for (int k = 0; k <= 600; ++k) {
        const double f = cutoff_hz * std::pow(10.0, 3.0 * k / 600 - 3);
        hz.push_back(lowpass ? f : cutoff_hz * cutoff_hz / f);
    }
    return hz;
}

// A part of the tolerance moves its section's response, and so the whole
// filter's, the most at some point of the pass band: that much, per the
// fraction, by a small change of the part itself in the section's circuit.
struct Moved {
    std::string part;
    double db = 0;
};

std::vector<Moved> parts_moving_the_pass_band(const Json& j) {
    const bool lowpass = j["kind"] == "lowpass";
    const std::vector<double> hz = pass_band(j["cutoff_hz"], lowpass);
    std::vector<Moved> moved;
    for (const Json& section : j["sections"]) {
        const SectionCircuit c = circuit_of(section, lowpass);
        std::vector<double> base;
        for (double f : hz) base.push_back(section_db(c, f));
        int index = 0;
        for (const auto& [name, value] : section["elements"].items()) {
            const bool series = section["roles"][name] == "series";
            const int place = series ? index : index - c.order;
            ++index;
            SectionCircuit changed = c;
            constexpr double h = 1e-5;
            (series ? changed.series : changed.elements)[place] *= 1 + h;
            const double tolerance = name[0] == 'R' ? 0.01 : 0.05;
            double most = 0;
            for (size_t k = 0; k < hz.size(); ++k)
                most = std::max(most, std::abs(section_db(changed, hz[k]) - base[k]) / std::log1p(h) * tolerance);
            moved.push_back({name, most});
        }
    }
    return moved;
}

// The part named is the one whose tolerance moves the pass band most, and
// by as much as said: the Q 22 section's capacitor, not the first of a
// tie in the first section's f0.
TEST(MostSensitive, IsThePartThatMovesThePassBandMost) {
    const Arguments designs[] = {
        {"--chebyshev=1", "--lowpass", "-f", "20k", "-R", "10k", "--stopband=28k:60", "--capacitors=E12",
         "--resistors=E96"},
        {"--butterworth", "--highpass", "-n", "6", "-f", "1k", "-C", "10n"},
        {"--chebyshev=0.5", "--lowpass", "-n", "8", "-f", "1k", "-R", "10k", "--series=E24"},
    };
    for (const Arguments& a : designs) {
        const Json j = json_of(a);
        const std::vector<Moved> moved = parts_moving_the_pass_band(j);
        const auto most = std::max_element(moved.begin(), moved.end(),
                                           [](const Moved& x, const Moved& y) { return x.db < y.db; });
        Arguments table = a;
        table.push_back("--format=sections");
        const std::string output = std::regex_replace(run_command(table).output, std::regex(",\n"), ", ");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(output, m,
                                      std::regex(R"(\nMost sensitive: ([RC]\d+) in section (\d+), whose ([0-9.]+) % moves the pass band up to ([0-9.]+) dB\n)")))
            << output;
        EXPECT_EQ(m[1].str(), most->part) << a[0];
        EXPECT_NEAR(std::stod(m[4]) / most->db, 1, 0.002) << a[0];
        EXPECT_EQ(m[3].str(), most->part[0] == 'R' ? "1" : "5");
    }
}

// A built response that never climbs back to the ideal one's level at the
// cutoff has no cutoff there to move: the JSON says null, and the summary
// tells the -3 dB point's move, not the search's end (-90 %).
TEST(Cutoff, NoCrossingIsNoFigure) {
    const Arguments a = {"--chebyshev=0.5", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k", "--series=E6"};
    const Json j = json_of(a);
    EXPECT_TRUE(j["cutoff_shift_percent"].is_null()) << j["cutoff_shift_percent"];
    // The built circuit stays below the ideal one's level at the cutoff over
    // the whole decade either side.
    std::vector<SectionCircuit> built, ideal;
    for (const Json& s : j["sections"]) {
        built.push_back(circuit_of(s, true));
        ideal.push_back(circuit_of(s, true, "ideal_elements"));
    }
    const auto db = [](const std::vector<SectionCircuit>& sections, double hz) {
        double sum = 0;
        for (const SectionCircuit& c : sections) sum += section_db(c, hz);
        return sum;
    };
    const double level = db(ideal, 1000);
    for (double hz = 100; hz <= 10000; hz *= 1.001) EXPECT_LT(db(built, hz), level) << hz;
    Arguments table = a;
    table.push_back("--format=sections");
    const std::string output = run_command(table).output;
    EXPECT_EQ(output.find("-90.00 %"), std::string::npos) << output;
    EXPECT_NE(output.find("E6 values: -3 dB point moved by +2.99 %"), std::string::npos) << output;
}

// Columns as an 80-column console shows them.
int columns(const std::string& utf8) {
    int count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return count;
}

// Long titles, summaries and Monte Carlo lines wrap: no line of the table of
// a design one builds is wider than a console.
TEST(Sections, EveryLineFitsEightyColumns) {
    const Arguments designs[] = {
        {"--chebyshev=0.25", "--highpass", "-n", "9", "-f", "12.5k", "-C", "4n7", "--capacitors=E12", "--resistors=E192",
         "--cutoff-at=3db", "--stopband=5k:40", "--trials=50", "--passband-tolerance=0.5"},
        {"--chebyshev=0.5", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k", "--capacitors=E12", "--resistors=E96",
         "--trials=20", "--resistor-tolerance=0.1", "--capacitor-tolerance=2.5", "--distribution=normal",
         "--seed=18446744073709551615"},
        {"--chebyshev=2", "--highpass", "-n", "10", "-f", "2.2k", "-C", "330p", "--capacitors=E24", "--resistors=E48",
         "--trials=10", "--stopband=800:80"},
        {"--butterworth", "--highpass", "-n", "7", "-f", "100", "-C", "2u2", "--series=E12"},
    };
    for (Arguments a : designs) {
        a.push_back("--format=sections");
        const Finished f = run_command(a);
        ASSERT_EQ(f.status, 0) << described(f);
        std::istringstream lines(f.output);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(columns(line), 80) << line;
    }
}

// The parts as built must meet the stop band: without an order, the
// smallest order whose chosen parts do; with one, the user is told.
TEST(Stopband, IsMetByThePartsAsBuilt) {
    const Arguments a = {"--butterworth", "--lowpass", "-f", "1k", "-R", "10k", "--stopband=3k:47.7",
                         "--capacitors=E6", "--resistors=E24"};
    const Json j = json_of(a);
    const int order = j["order"];
    EXPECT_TRUE(j["stopband_met"].get<bool>());
    // Attenuated by the parts themselves, worked out from their circuits.
    double db = 0;
    for (const Json& s : j["sections"]) db -= section_db(circuit_of(s, true), 3000);
    EXPECT_GE(db, 47.7);
    // Each smaller order as built misses it; order 5 is what the exact
    // design alone would take.
    for (int n = 2; n < order; ++n) {
        Arguments fixed = a;
        fixed.insert(fixed.end(), {"-n", std::to_string(n)});
        EXPECT_FALSE(json_of(fixed)["stopband_met"].get<bool>()) << n;
    }
    EXPECT_GT(order, 5);
    Arguments five = a;
    five.insert(five.end(), {"-n", "5", "--format=bom"});
    const Finished f = run_command(five);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.error, "quelvane: warning: the design as built attenuates 47.55 dB at 3.000 kHz, less than the 47.7 dB asked\n");
}

// A part the chooser solved without a series is to be made up or trimmed:
// the bill says so rather than leaving its series empty.
TEST(Bom, APartSolvedWithoutASeriesIsExact) {
    const Finished f = run_command({"--butterworth", "--highpass", "-n", "4", "-f", "1k", "-C", "10n", "--resistors=E96",
                                    "--format=bom"});
    ASSERT_EQ(f.status, 0) << described(f);
    std::istringstream lines(f.output);
    std::string line;
    std::getline(lines, line);
    int capacitors = 0;
    while (std::getline(lines, line) && !line.starts_with("U1")) {
        if (line.find(",capacitor,") != std::string::npos) {
            EXPECT_TRUE(line.ends_with(",exact,1")) << line;
            ++capacitors;
        } else {
            EXPECT_NE(line.find(",E96,"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(capacitors, 4);
}

}  // namespace
