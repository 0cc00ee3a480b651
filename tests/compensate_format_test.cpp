// Parts compensated for the op-amp, as the program writes them: ngspice of
// the program's own netlist with that op-amp keeps the exact design's
// response; what cannot be compensated is said in one line; the GBW the
// pass band needs in every output that names the op-amp.
#include <gtest/gtest.h>

#include <algorithm>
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

std::string hz(double value) {
    std::ostringstream s;
    s.precision(10);
    s << value;
    return s.str();
}

double largest_gbw(const Arguments& design) {
    const Json j = Json::parse(run_command(with(design, {"--format=json"})).output);
    double most = 0;
    for (const Json& s : j["sections"]) most = std::max(most, s["gbw_hz"].get<double>());
    return most;
}

// The exact design's magnitude with an ideal op-amp, from the family's
// poles, in dB.
double family_db(int family, int order, double cutoff_hz, double f) {
    const Complex x(0, f / cutoff_hz);
    double log_magnitude = 0;
    for (const Complex& p : reference_poles(family, order)) log_magnitude += std::log(std::abs(p) / std::abs(x - p));
    return 20 / std::log(10.0) * log_magnitude;
}

// At the design's largest per-section GBW, 100 dB, 100 ohm and 5 pF: the
// compensated parts in ngspice, op-amp and all, within 0.01 dB of the
// exact design over its pass band (its chosen E12 and E96 parts within
// 0.1 dB); uncompensated, far off.
TEST(CompensateFormats, TheNetlistKeepsTheExactPassBandInNgspice) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    struct Case {
        int family, order;
        const char* cutoff;
        double cutoff_hz;
        std::vector<std::string> parts;
        double within_db;
    };
    const Case cases[] = {{4, 8, "10k", 10e3, {}, 0.01},
                          {5, 10, "470", 470, {}, 0.01},
                          {0, 6, "2.2k", 2.2e3, {}, 0.01},
                          {4, 8, "10k", 10e3, {"--capacitors=E12", "--resistors=E96"}, 0.1}};
    for (const Case& c : cases) {
        const Arguments design = {family_option(c.family), "--lowpass", "-n", std::to_string(c.order), "-f", c.cutoff, "-R", "10k"};
        const Arguments opamp = {"--opamp-gbw=" + hz(largest_gbw(design)), "--opamp-gain=100", "--opamp-output-resistance=100",
                                 "--opamp-input-capacitance=5p"};
        Arguments compensated = with(with(design, opamp), {"--compensate"});
        compensated.insert(compensated.end(), c.parts.begin(), c.parts.end());
        const std::string what = compensated[0] + " order " + std::to_string(c.order) + " " + c.cutoff + (c.parts.empty() ? "" : " chosen");
        const Finished netlist = run_command(with(compensated, {"--format=spice"}));
        ASSERT_EQ(netlist.status, 0) << what << described(netlist);
        EXPECT_NE(netlist.output.find("compensated"), std::string::npos) << what;
        double worst = 0;
        for (const Simulated& p : simulate(netlist.output))
            if (p.hz <= c.cutoff_hz) worst = std::max(worst, std::abs(p.db - family_db(c.family, c.order, c.cutoff_hz, p.hz)));
        // The table's four figures move the poles by up to 0.2 %: so far
        // the exact design itself is from its family.
        double table = 0;
        for (const Simulated& p : simulate(run_command(with(design, {"--format=spice"})).output))
            if (p.hz <= c.cutoff_hz) table = std::max(table, std::abs(p.db - family_db(c.family, c.order, c.cutoff_hz, p.hz)));
        EXPECT_LE(worst, c.within_db + table) << what << " (the exact design itself " << table << " dB)";
        // Without compensation the same op-amp moves the pass band by far more.
        double uncompensated = 0;
        for (const Simulated& p : simulate(run_command(with(with(design, opamp), {"--format=spice"})).output))
            if (p.hz <= c.cutoff_hz)
                uncompensated = std::max(uncompensated, std::abs(p.db - family_db(c.family, c.order, c.cutoff_hz, p.hz)));
        EXPECT_GT(uncompensated, 5 * std::max(worst, 0.01)) << what;
    }
}

// A section that cannot be compensated: exit 1, nothing written, one line
// naming it and the lowest GBW that would do, or that none would.
TEST(CompensateFormats, WhatCannotBeCompensatedIsSaidInOneLine) {
    struct Case {
        Arguments arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"--chebyshev=1", "--lowpass", "-n", "8", "-f", "10k", "-R", "10k", "--opamp-gbw=100k", "--compensate"},
         "quelvane: section 4's parts cannot be compensated for this op-amp; a GBW of 143.7 kHz would do\n"},
        {{"--chebyshev=2", "--highpass", "-n", "10", "-f", "1k", "-C", "1n", "--opamp-gbw=300k", "--opamp-input-capacitance=5p",
          "--compensate"},
         "quelvane: section 4's parts cannot be compensated for this op-amp; no GBW would do\n"},
    };
    for (const Case& c : cases) {
        for (const char* format : {"--format=sections", "--format=json", "--format=spice"}) {
            const Finished f = run_command(with(c.arguments, {format}));
            EXPECT_EQ(f.status, 1) << c.error;
            EXPECT_EQ(f.output, "") << c.error;
            EXPECT_EQ(f.error, c.error);
        }
    }
}

// The GBW the pass band needs: the JSON's two figures, the sections' line,
// the netlist's comment and the bill's line say the same; the bill names
// the op-amp given, and takes the compensated figure with --compensate.
TEST(CompensateFormats, TheGbwThePassBandNeedsIsSaidAlike) {
    const Arguments design = {"--chebyshev=1", "--lowpass", "-n", "8", "-f", "10k", "-R", "10k"};
    const Json j = Json::parse(run_command(with(design, {"--format=json"})).output);
    ASSERT_TRUE(j["gbw_for_passband_hz"].is_number());
    ASSERT_TRUE(j["gbw_for_passband_compensated_hz"].is_number());
    EXPECT_LT(j["gbw_for_passband_compensated_hz"].get<double>(), j["gbw_for_passband_hz"].get<double>());
    const std::string sections = run_command(with(design, {"--format=sections"})).output;
    EXPECT_NE(sections.find("\nOp-amps: GBW at least 126.6 MHz keeps the pass band within 0.1 dB; compensated,\n143.9 kHz\n"),
              std::string::npos)
        << sections;
    EXPECT_NE(run_command(with(design, {"--format=spice"}))
                  .output.find("\n* The op-amps' GBW at least 126.6 MHz keeps the pass band within 0.1 dB; compensated, "
                               "143.9 kHz.\n"),
              std::string::npos);
    EXPECT_TRUE(run_command(with(design, {"--format=bom"})).output.ends_with("\nU1 U2 U3 U4,op-amp,GBW >= 127 MHz,,4\n"));
    const Finished given = run_command(with(design, {"--format=bom", "--opamp-gbw=14M", "--opamp-output-resistance=100",
                                                     "--opamp-input-capacitance=5p", "--compensate"}));
    ASSERT_EQ(given.status, 0) << described(given);
    EXPECT_TRUE(given.output.ends_with("\nU1 U2 U3 U4,op-amp,GBW 14.0 MHz gain 100 dB output 100 ohm input 5.00 pF "
                                       "(GBW >= 369 kHz),,4\n"))
        << given.output;
    const Json compensated = Json::parse(run_command(with(design, {"--format=json", "--opamp-gbw=14M", "--opamp-output-resistance=100",
                                                                   "--opamp-input-capacitance=5p", "--compensate"}))
                                             .output);
    EXPECT_NEAR(compensated["gbw_for_passband_compensated_hz"].get<double>(), 369e3, 500);
    EXPECT_EQ(compensated["compensated"], true);
}

}  // namespace
