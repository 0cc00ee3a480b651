// A real op-amp in every figure: the program's response beside ngspice's of
// the program's own netlist, and each section's figures beside the poles of
// the whole circuit's state equations, worked out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "filter_circuit.h"
#include "ngspice.h"
#include "poles.h"
#include "process.h"

namespace {

using namespace test;
using Json = nlohmann::ordered_json;

struct Case {
    int family;
    bool lowpass;
    int order;
    std::vector<std::string> opamp;

    Arguments arguments(const char* format) const {
        Arguments a = {family_option(family), lowpass ? "--lowpass" : "--highpass", "-n", std::to_string(order), "-f", "2k",
                       lowpass ? "-R" : "-C", lowpass ? "10k" : "4n7", format};
        a.insert(a.end(), opamp.begin(), opamp.end());
        return a;
    }
    std::string name() const {
        std::string n = std::string(family_option(family)) + (lowpass ? " low" : " high") + "-pass order " + std::to_string(order);
        for (const std::string& o : opamp) n += " " + o;
        return n;
    }
};

const std::vector<std::string> lumpy = {"--opamp-gbw=1M", "--opamp-gain=100", "--opamp-output-resistance=100",
                                        "--opamp-input-capacitance=5p"};
const std::vector<std::string> slow = {"--opamp-gbw=200k", "--opamp-gain=80dB"};

std::vector<Case> cases() {
    std::vector<Case> all;
    for (int family = 0; family < 6; ++family)
        for (bool lowpass : {true, false})
            for (int order : {2, 5, 8}) all.push_back({family, lowpass, order, (family + order) % 2 == 0 ? lumpy : slow});
    return all;
}

std::vector<double> numbers_of(const std::string& line) {
    std::vector<double> v;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) v.push_back(std::stod(cell));
    return v;
}

// The response ngspice gives for the program's netlist, at the program's
// own sweep: the same circuit, the same op-amp.
TEST(OpAmp, TheResponseIsNgspicesOfTheNetlist) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    for (const Case& c : cases()) {
        const Finished spice = run_command(c.arguments("--format=spice"));
        ASSERT_EQ(spice.status, 0) << c.name() << ": " << described(spice);
        const std::vector<Simulated> simulated = simulate(spice.output);
        const Finished csv = run_command(c.arguments("--format=response"));
        ASSERT_EQ(csv.status, 0) << c.name() << ": " << described(csv);
        std::istringstream lines(csv.output);
        std::string line;
        std::getline(lines, line);
        std::vector<std::vector<double>> rows;
        while (std::getline(lines, line)) rows.push_back(numbers_of(line));
        ASSERT_EQ(rows.size(), simulated.size()) << c.name();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(rows[i][0] / simulated[i].hz, 1, 1e-6) << c.name();
            // Far down the stop band the simulator's own rounding shows.
            if (rows[i][1] < -150) continue;
            EXPECT_NEAR(rows[i][1], simulated[i].db, 0.01) << c.name() << " at " << rows[i][0] << " Hz";
        }
    }
}

// A design's sections as the JSON gives their parts, with the op-amp given.
FilterCircuit filter_of(const Json& j) {
    FilterCircuit f;
    const bool lowpass = j["kind"] == "lowpass";
    for (const Json& s : j["sections"]) {
        SectionCircuit c;
        c.lowpass = lowpass;
        c.order = s["order"];
        int series = 0, others = 0;
        for (const auto& [name, value] : s["elements"].items())
            (s["roles"][name] == "series" ? c.series[series++] : c.elements[others++]) = value.get<double>();
        f.sections.push_back(c);
    }
    const Json& a = j["opamp"];
    f.opamp = {a["gbw_hz"].get<double>(), std::pow(10.0, a["gain_db"].get<double>() / 20),
               a["output_resistance_ohm"].get<double>(), a["input_capacitance_f"].get<double>()};
    return f;
}

// Every section's f0 and Q with the op-amp are poles of the whole circuit:
// among them, within 0.05 %, a pair of that f0 and Q.
TEST(OpAmp, EverySectionsFiguresArePolesOfTheWholeCircuit) {
    for (const Case& c : cases()) {
        const Finished f = run_command(c.arguments("--format=json"));
        ASSERT_EQ(f.status, 0) << c.name() << ": " << described(f);
        const Json j = Json::parse(f.output);
        ASSERT_FALSE(j["opamp"].is_null()) << c.name();
        const std::vector<std::complex<long double>> poles = filter_poles(filter_of(j));
        for (const Json& s : j["sections"]) {
            const double w0 = 2 * 3.141592653589793 * s["f0_hz"].get<double>(), q = s["q"];
            // The pole of that pair above the axis (or the nearer of two
            // real ones, for a Q below 1/2).
            const double sigma = w0 / (2 * q), omega = q > 0.5 ? w0 * std::sqrt(1 - 1 / (4 * q * q)) : 0;
            const std::complex<long double> wanted(-sigma, omega);
            const auto nearest = *std::min_element(poles.begin(), poles.end(), [&](auto a, auto b) {
                return std::abs(a - wanted) < std::abs(b - wanted);
            });
            EXPECT_LT(std::abs(nearest - wanted) / std::abs(wanted), 5e-4) << c.name() << ", f0 " << s["f0_hz"];
            if (s.contains("pole_hz")) {
                const std::complex<long double> real(-2 * 3.141592653589793 * s["pole_hz"].get<double>(), 0);
                const auto at = *std::min_element(poles.begin(), poles.end(),
                                                  [&](auto a, auto b) { return std::abs(a - real) < std::abs(b - real); });
                EXPECT_LT(std::abs(at - real) / std::abs(real), 5e-4) << c.name() << ", pole " << s["pole_hz"];
            }
        }
    }
}

// The op-amp moves what the ideal one would not: the GBW the most
// demanding section names leaves the pass band a dB off (as a single-pole
// op-amp of that GBW does in ngspice), which the filter's figures say.
TEST(OpAmp, ItsGbwMovesThePassBandAsTheCircuitSays) {
    const Arguments a = {"--chebyshev=1", "--lowpass", "-n", "8", "-f", "10k", "-R", "10k", "--opamp-gbw=13.99M",
                         "--opamp-gain=200", "--format=json"};
    const Json j = Json::parse(run_command(a).output);
    EXPECT_NEAR(j["passband_deviation_db"].get<double>(), 1.07, 0.01);
    EXPECT_FALSE(j["compensated"].get<bool>());
    EXPECT_EQ(j["opamp"]["gbw_hz"].get<double>(), 13.99e6);
    EXPECT_EQ(j["opamp"]["gain_db"].get<double>(), 200);
}

// The stop band is bounded by the op-amp: the signal reaches the output by
// the feedback capacitor and the output resistance, and the sweep goes on
// to the GBW where it rebounds.
TEST(OpAmp, TheStopBandReboundsTowardTheGbw) {
    const Finished f = run_command({"--butterworth", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k", "--opamp-gbw=1M",
                                    "--opamp-output-resistance=100", "--format=response"});
    ASSERT_EQ(f.status, 0) << described(f);
    std::istringstream lines(f.output);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "frequency_hz,magnitude_db,phase_deg,group_delay_s,ideal_magnitude_db,ideal_phase_deg,ideal_group_delay_s");
    double at_100k = 0, ideal_100k = 0, last_hz = 0, last_db = 0;
    while (std::getline(lines, line)) {
        const std::vector<double> v = numbers_of(line);
        if (std::abs(v[0] / 1e5 - 1) < 1e-6) at_100k = v[1], ideal_100k = v[4];
        last_hz = v[0], last_db = v[1];
    }
    EXPECT_NEAR(last_hz, 1e6, 1e-3);
    EXPECT_NEAR(ideal_100k, -160, 0.1);
    EXPECT_NEAR(at_100k, -120, 1);
    EXPECT_GT(last_db, at_100k + 20);
}

}  // namespace
