// The step response as the program writes it: its CSV, its figures in the
// JSON, the sections and the families table, and its plot panel, against
// the response of the family's poles worked out here and, with a real
// op-amp, ngspice's transient analysis of the program's own netlist.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ngspice.h"
#include "poles.h"
#include "process.h"
#include "step_reference.h"

namespace {

using namespace test;
using Json = nlohmann::ordered_json;

struct Point {
    double t, value;
};

std::vector<Point> rows_of(const std::string& csv) {
    std::vector<Point> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "time_s,output");
    while (std::getline(lines, line)) {
        const std::size_t comma = line.find(',');
        rows.push_back({std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1))});
    }
    return rows;
}

struct Case {
    std::string option;
    bool bessel;
    double ripple_db;
    bool lowpass;
    int order;

    Arguments arguments(const std::string& format) const {
        return {option, lowpass ? "--lowpass" : "--highpass", "-n", std::to_string(order), "-f", "1k", lowpass ? "-R" : "-C",
                lowpass ? "10k" : "10n", "--from-poles", format};
    }
    std::string name() const { return option + (lowpass ? " low" : " high") + "-pass order " + std::to_string(order); }

    // In rad/s, the cutoff at 1 kHz; a high-pass design's turned over.
    std::vector<LongComplex> poles() const {
        const Poles normalized = bessel ? bessel_poles(order) : chebyshev_poles(order, ripple_db);
        const Long w = 2 * 3.14159265358979323846L * 1000;
        std::vector<LongComplex> out;
        for (const Complex& p : normalized) out.push_back(lowpass ? w * LongComplex(p) : w / LongComplex(p));
        return out;
    }
};

const Case cases[] = {{"--butterworth", false, 0, true, 4},     {"--chebyshev=3", false, 3, true, 20},
                      {"--bessel", true, 0, false, 20},         {"--chebyshev=0.1", false, 0.1, false, 11},
                      {"--chebyshev=1", false, 1, true, 7},     {"--bessel", true, 0, true, 3}};

// Every row within 0.1 % of the step of the poles' own response, from the
// step to where it has settled within 0.1 % for good; the overshoot within
// 0.01 points and the settling time within 0.5 %, in the CSV, the JSON
// and the families table alike.
TEST(StepFormat, TheResponseIsThePolesOwn) {
    for (const Case& c : cases) {
        const Finished csv = run_command(c.arguments("--format=step"));
        ASSERT_EQ(csv.status, 0) << c.name() << described(csv);
        const std::vector<Point> rows = rows_of(csv.output);
        ASSERT_EQ(rows.size(), 1000u) << c.name();
        EXPECT_EQ(rows.front().t, 0) << c.name();
        EXPECT_EQ(rows.front().value, c.lowpass ? 0 : 1) << c.name();
        const std::vector<LongComplex> poles = c.poles();
        const Long end = std::max(envelope_below(poles, c.lowpass, 1e-3L), static_cast<Long>(2 * rows.back().t));
        const Sampled want = sampled_from_poles(poles, c.lowpass, sample_times(poles, rows.back().t / 4000, end));
        double apart = 0;
        for (const Point& p : rows) apart = std::max(apart, std::abs(p.value - static_cast<double>(value_at(want, p.t))));
        EXPECT_LE(apart, 1e-3) << c.name();
        const StepFigures f = figures_of(want, c.lowpass);
        EXPECT_NEAR(rows.back().t, f.settled, 0.005 * f.settled) << c.name();
        const Json j = Json::parse(run_command(c.arguments("--format=json")).output);
        EXPECT_NEAR(j["overshoot_percent"].get<double>(), f.overshoot_percent, 0.01) << c.name();
        EXPECT_NEAR(j["settling_time_s"].get<double>(), f.settling, 0.005 * f.settling) << c.name();
        // Fewer rows over the same time.
        Arguments fewer = c.arguments("--format=step");
        fewer.push_back("--points=50");
        const std::vector<Point> coarse = rows_of(run_command(fewer).output);
        ASSERT_EQ(coarse.size(), 50u) << c.name();
        EXPECT_DOUBLE_EQ(coarse.back().t, rows.back().t) << c.name();
    }
}

// The sections say it in one line; a high-pass design's swing below 0 is
// its undershoot.
TEST(StepFormat, TheSectionsSayIt) {
    struct Expected {
        Arguments arguments;
        std::string line;
    };
    const Expected expected[] = {
        {{"--butterworth", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k", "--from-poles", "--format=sections"},
         "Step: overshoot 10.83 %, within 1 % of its end after 1.659 ms\n"},
        {{"--butterworth", "--highpass", "-n", "4", "-f", "1k", "-C", "10n", "--format=sections"}, "Step: undershoot "},
    };
    for (const Expected& e : expected) {
        const Finished f = run_command(e.arguments);
        ASSERT_EQ(f.status, 0) << described(f);
        EXPECT_NE(f.output.find("\n" + e.line), std::string::npos) << f.output;
    }
}

// The families compared by their steps too: each row's figures are its
// design's, as the JSON gives them.
TEST(StepFormat, TheFamiliesTableHasEachFamilysStep) {
    const Finished f = run_command({"--format=families", "--lowpass", "-f", "1k", "-R", "10k", "--stopband=3k:40"});
    ASSERT_EQ(f.status, 0) << described(f);
    std::istringstream lines(f.output);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "family,ripple_db,order,attenuation_db,peak_group_delay_s,overshoot_percent,settling_time_s");
    std::getline(lines, line);  // Butterworth, order 5
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 7u) << line;
    ASSERT_EQ(cells[2], "5");
    const Json j = Json::parse(run_command({"--butterworth", "--lowpass", "-n", "5", "-f", "1k", "-R", "10k", "--format=json"}).output);
    EXPECT_NEAR(std::stod(cells[5]), j["overshoot_percent"].get<double>(), 1e-4);
    EXPECT_NEAR(std::stod(cells[6]) / j["settling_time_s"].get<double>(), 1, 1e-5);
}

// With a real op-amp the step is the whole circuit's: ngspice's transient
// analysis of the program's own netlist, the input a step of a
// picosecond's rise.
TEST(StepFormat, WithARealOpAmpItIsNgspicesOfTheNetlist) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    const Arguments designs[] = {
        {"--chebyshev=1", "--lowpass", "-n", "5", "-f", "10k", "-R", "10k", "--opamp-gbw=300k", "--opamp-gain=80dB"},
        {"--butterworth", "--highpass", "-n", "4", "-f", "1k", "-C", "10n", "--opamp-gbw=100k", "--opamp-output-resistance=50",
         "--opamp-input-capacitance=5p"},
    };
    for (const Arguments& d : designs) {
        Arguments step = d, spice = d;
        step.push_back("--format=step");
        spice.push_back("--format=spice");
        const std::vector<Point> rows = rows_of(run_command(step).output);
        ASSERT_EQ(rows.size(), 1000u) << d[0];
        const double dt = rows.back().t / (8.0 * 999);
        std::ostringstream control;
        control.precision(17);
        control << "tran " << dt << " " << rows.back().t * 1.01 << " 0 " << dt << " uic\nlinearize v(out)\nwrdata @DATA@ v(out)";
        std::string netlist = with_control(run_command(spice).output, control.str());
        const std::string source = "V1 in 0 dc 0 ac 1\n";
        ASSERT_NE(netlist.find(source), std::string::npos) << d[0];
        netlist.replace(netlist.find(source), source.size(),
                        "V1 in 0 pwl(0 0 1e-12 1)\n.options reltol=1e-7 abstol=1e-15 vntol=1e-10\n");
        const std::vector<std::vector<double>> simulated = simulate_table(netlist);
        ASSERT_GT(simulated.size(), 7000u) << d[0];
        // Linear between the simulator's fine steps.
        double apart = 0;
        std::size_t k = 0;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            while (k + 2 < simulated.size() && simulated[k + 1][0] < rows[i].t) ++k;
            const double t0 = simulated[k][0], t1 = simulated[k + 1][0];
            const double v = simulated[k][1] + (simulated[k + 1][1] - simulated[k][1]) * (rows[i].t - t0) / (t1 - t0);
            apart = std::max(apart, std::abs(rows[i].value - v));
        }
        EXPECT_LE(apart, 1e-3) << d[0];
    }
}

// The plot gains the step's panel with the step's format, and only there.
TEST(StepFormat, ThePlotHasItsPanelWithTheStepsFormat) {
    const std::string plot = std::string(testing::TempDir()) + "quelvane-step.svg";
    for (const char* format : {"--format=step", "--format=response"}) {
        const Finished f = run_command({"--chebyshev=1", "--lowpass", "-n", "5", "-f", "1k", "-R", "10k", format, "--plot=" + plot});
        ASSERT_EQ(f.status, 0) << format << described(f);
        std::ifstream file(plot, std::ios::binary);
        const std::string svg{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const bool stepped = std::string(format) == "--format=step";
        EXPECT_EQ(svg.find("data-curve=\"step\"") != std::string::npos, stepped) << format;
        EXPECT_EQ(svg.find("height=\"860\"") != std::string::npos, stepped) << format;
    }
    std::remove(plot.c_str());
}

TEST(StepFormat, ItsRowsAreCountedAsAsked) {
    for (const char* points : {"--points=1", "--points=1000001", "--points=many"}) {
        const Finished f = run_command({"--butterworth", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k", "--format=step", points});
        EXPECT_EQ(f.status, 2) << points;
        EXPECT_NE(f.error.find("--points"), std::string::npos) << f.error;
    }
    // Elsewhere it counts the points a decade, as before.
    const Finished f = run_command({"--butterworth", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k", "--points=5"});
    EXPECT_EQ(f.status, 2);
}

}  // namespace
