// Sensitivities, random builds and the bill of materials, against the
// circuit's own mathematics and a sample drawn here on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "circuit.h"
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

// Two-pole sections in closed form. Low-pass, series R1 R2, feedback C1,
// shunt C2: w0 = 1/sqrt(R1 R2 C1 C2), Q = sqrt(R1 R2 C1 C2) / (C2 (R1 + R2)).
// High-pass, series C1 C2, feedback R1, shunt R2: Q = sqrt(R1 R2 C1 C2) / (R1 (C1 + C2)).
TEST(Sensitivity, TwoPoleSectionsAsTheirClosedFormsHaveThem) {
    const std::vector<Arguments> designs = {
        {"--butterworth", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k"},
        {"--chebyshev=2", "--lowpass", "-n", "6", "-f", "2.2k", "-R", "4k7", "--series=E12"},
        {"--bessel", "--highpass", "-n", "4", "-f", "470", "-C", "10n"},
        {"--chebyshev=0.5", "--highpass", "-n", "8", "-f", "1k", "-C", "1n", "--series=E24"},
    };
    for (const Arguments& a : designs) {
        const Json j = json_of(a);
        const bool low = j["kind"] == "lowpass";
        for (const Json& s : j["sections"]) {
            if (s["order"] != 2) continue;
            const Json& e = s["elements"];
            std::vector<std::string> names;
            for (const auto& [name, value] : e.items()) names.push_back(name);
            // Series first, then feedback and shunt.
            const double a1 = e[names[0]], a2 = e[names[1]];
            for (const auto& [name, value] : s["sensitivity"].items())
                EXPECT_NEAR(value["f0"].get<double>(), -0.5, 1e-6) << a[0] << " " << name;
            const Json& sq = s["sensitivity"];
            const double series_share = 0.5 - a1 / (a1 + a2), other_share = 0.5 - a2 / (a1 + a2);
            if (low) {
                EXPECT_NEAR(sq[names[0]]["q"].get<double>(), series_share, 1e-6);
                EXPECT_NEAR(sq[names[1]]["q"].get<double>(), other_share, 1e-6);
                EXPECT_NEAR(sq[names[2]]["q"].get<double>(), 0.5, 1e-6);
                EXPECT_NEAR(sq[names[3]]["q"].get<double>(), -0.5, 1e-6);
            } else {
                EXPECT_NEAR(sq[names[0]]["q"].get<double>(), series_share, 1e-6);
                EXPECT_NEAR(sq[names[1]]["q"].get<double>(), other_share, 1e-6);
                EXPECT_NEAR(sq[names[2]]["q"].get<double>(), -0.5, 1e-6);
                EXPECT_NEAR(sq[names[3]]["q"].get<double>(), 0.5, 1e-6);
            }
        }
    }
}

// Scaling every resistor by k scales f0 by 1/k and leaves Q, and so does
// scaling every capacitor: each kind's sensitivities sum to -1 and 0.
TEST(Sensitivity, EveryKindOfPartSumsAsScalingTells) {
    for (const char* family : {"--butterworth", "--bessel", "--chebyshev=1"})
        for (const char* kind : {"--lowpass", "--highpass"}) {
            const bool low = kind == std::string("--lowpass");
            const Json j = json_of({family, kind, "-n", "7", "-f", "1k", low ? "-R" : "-C", low ? "10k" : "10n"});
            for (const Json& s : j["sections"]) {
                double f0[2] = {}, q[2] = {};
                for (const auto& [name, value] : s["sensitivity"].items()) {
                    const int resistor = name[0] == 'R' ? 1 : 0;
                    f0[resistor] += value["f0"].get<double>();
                    q[resistor] += value["q"].get<double>();
                }
                for (int k = 0; k < 2; ++k) {
                    EXPECT_NEAR(f0[k], -1, 1e-5) << family << kind;
                    EXPECT_NEAR(q[k], 0, 1e-5) << family << kind;
                }
            }
        }
}

// A three-pole section's pole pair has no closed form to speak of: its
// sensitivities against a difference of the section's own circuit, each
// part moved by a hundredth of a per cent either way.
TEST(Sensitivity, ThreePoleSectionsAsTheirCircuitMoves) {
    const std::vector<Arguments> designs = {
        {"--butterworth", "--lowpass", "-n", "3", "-f", "1k", "-R", "10k"},
        {"--chebyshev=1", "--lowpass", "-n", "9", "-f", "1k", "-R", "10k", "--capacitors=E12", "--resistors=E96"},
        {"--bessel", "--highpass", "-n", "5", "-f", "470", "-C", "10n"},
        {"--chebyshev=0.25", "--highpass", "-n", "7", "-f", "2.2k", "-C", "4n7", "--series=E24"},
    };
    for (const Arguments& a : designs) {
        const Json j = json_of(a);
        const Json& s = j["sections"][0];
        ASSERT_EQ(s["order"], 3);
        SectionCircuit circuit;
        circuit.lowpass = j["kind"] == "lowpass";
        circuit.order = 3;
        std::vector<std::string> names;
        std::vector<double*> places;
        int series = 0, others = 0;
        for (const auto& [name, value] : s["elements"].items()) {
            names.push_back(name);
            double* place = s["roles"][name] == "series" ? &circuit.series[series++] : &circuit.elements[others++];
            *place = value.get<double>();
            places.push_back(place);
        }
        const Figures exact = figures_from(circuit_poles(circuit, 0), 3);
        constexpr double step = 1e-4;
        for (size_t k = 0; k < names.size(); ++k) {
            const double value = *places[k];
            *places[k] = value * (1 + step);
            const Figures up = figures_from(circuit_poles(circuit, 0), 3, exact.pole_hz);
            *places[k] = value / (1 + step);
            const Figures down = figures_from(circuit_poles(circuit, 0), 3, exact.pole_hz);
            *places[k] = value;
            const double span = 2 * std::log(1 + step);
            const Json& given = s["sensitivity"][names[k]];
            EXPECT_NEAR(given["f0"].get<double>(), std::log(up.f0_hz / down.f0_hz) / span, 2e-4) << a[0] << " " << names[k];
            EXPECT_NEAR(given["q"].get<double>(), std::log(up.q / down.q) / span, 2e-4) << a[0] << " " << names[k];
        }
    }
}

Arguments trials(Arguments a, std::initializer_list<std::string> more) {
    a.insert(a.end(), more);
    return a;
}

const Arguments butterworth2 = {"--butterworth", "--lowpass", "-n", "2", "-f", "1k", "-R", "10k"};

// The nearest-rank percentile of a sample.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()) / 100));
    return v[std::max<std::size_t>(rank, 1) - 1];
}

// With resistors of 1 % only, a two-pole section's f0 moves as
// 1/sqrt(R1 R2): a sample of that drawn here, with its own generator,
// spreads as the program's builds do.
TEST(MonteCarlo, TheF0SpreadOfResistorsAloneIsTheirs) {
    constexpr int count = 200000;
    std::mt19937_64 engine(12345);
    std::uniform_real_distribution<double> within(-0.01, 0.01);
    std::vector<double> changes(count);
    for (double& c : changes) c = 100 * (1 / std::sqrt((1 + within(engine)) * (1 + within(engine))) - 1);
    const Json j = json_of(trials(butterworth2, {"--trials=100000", "--capacitor-tolerance=0"}));
    const Json& f0 = j["sections"][0]["f0_change_percent"];
    EXPECT_NEAR(f0["p5"].get<double>(), percentile(changes, 5), 0.01);
    EXPECT_NEAR(f0["p50"].get<double>(), percentile(changes, 50), 0.01);
    EXPECT_NEAR(f0["p95"].get<double>(), percentile(changes, 95), 0.01);
    // Equal resistors leave Q alone to first order: R1/R2 moves it by a
    // second-order amount only.
    const Json& q = j["sections"][0]["q_change_percent"];
    EXPECT_LT(std::abs(q["p5"].get<double>()), 0.01);
    EXPECT_LT(std::abs(q["p95"].get<double>()), 0.01);
}

TEST(MonteCarlo, NoToleranceNoSpread) {
    for (const char* series : {"--series=E24", "--points=50"}) {
        const Json j = json_of(trials(butterworth2, {"--trials=50", "--resistor-tolerance=0", "--capacitor-tolerance=0%",
                                                    "--stopband=3k:10", series}));
        const Json& mc = j["monte_carlo"];
        for (const char* key : {"cutoff_shift_percent", "passband_deviation_db"})
            for (const char* p : {"p5", "p50", "p95"}) {
                // Each percentile is the design's own figure: 0 with the exact parts.
                const double nominal = std::string(key) == "cutoff_shift_percent" ? j["cutoff_shift_percent"].get<double>()
                                                                                  : j["passband_deviation_db"].get<double>();
                EXPECT_NEAR(mc[key][p].get<double>(), nominal, 1e-5 * (1 + std::abs(nominal))) << series << key << p;
            }
        EXPECT_EQ(mc["yield_percent"], j["stopband_met"] == true ? 100.0 : 0.0) << series;
    }
}

// Without tolerances every build is the exact design, so every section's f0
// and Q change by nothing, not by the rounding between two ways of finding
// them (a three-pole section's and some two-pole ones came out ±2e-14 %).
TEST(MonteCarlo, NoToleranceMovesNoSectionsFigures) {
    const std::vector<Arguments> designs = {
        {"--butterworth", "--lowpass", "-n", "3", "-f", "1k", "-R", "10k"},
        {"--bessel", "--highpass", "-n", "9", "-f", "1.234k", "-C", "10n"},
        {"--chebyshev=0.5", "--lowpass", "-n", "10", "-f", "1.234k", "-R", "10k"},
    };
    for (const Arguments& design : designs) {
        const Json j = json_of(trials(design, {"--trials=3", "--resistor-tolerance=0", "--capacitor-tolerance=0"}));
        for (const Json& s : j["sections"])
            for (const char* key : {"f0_change_percent", "q_change_percent"})
                for (const char* p : {"p5", "p50", "p95"}) EXPECT_EQ(s[key][p].get<double>(), 0.0) << design[0] << key << p;
    }
}

// Trial i is drawn from the same place whatever thread draws it.
TEST(MonteCarlo, TheSameSeedGivesTheSameBytesOnAnyNumberOfThreads) {
    const Arguments design = {"--chebyshev=1", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k", "--trials=3000",
                              "--stopband=3k:40", "--passband-tolerance=0.5"};
    for (const char* format : {"--format=sections", "--format=json", "--format=response"}) {
        const Finished one = run_command(trials(design, {format, "--threads=1"}));
        ASSERT_EQ(one.status, 0) << described(one);
        for (const char* threads : {"--threads=2", "--threads=7", "--threads=64"})
            EXPECT_EQ(run_command(trials(design, {format, threads})).output, one.output) << format << threads;
        EXPECT_EQ(run_command(trials(design, {format})).output, one.output) << format;
        EXPECT_NE(run_command(trials(design, {format, "--seed=2"})).output, one.output) << format;
    }
}

// A normal draw takes the tolerance as three standard deviations: about
// 0.27 % of the builds lie beyond it, where a uniform one has none.
TEST(MonteCarlo, NormalPartsReachBeyondTheirTolerance) {
    const Json uniform = json_of(trials(butterworth2, {"--trials=20000", "--capacitor-tolerance=0"}));
    const Json normal = json_of(trials(butterworth2, {"--trials=20000", "--capacitor-tolerance=0", "--distribution=normal"}));
    EXPECT_EQ(normal["monte_carlo"]["distribution"], "normal");
    // The f0 change of equal resistors is minus their mean change: uniform
    // within 1 %, its 95th percentile lies at 1 - sqrt(0.1) of it; normal
    // with sigma 1/3 % for each, at 1.645 sigma / sqrt(2).
    EXPECT_NEAR(uniform["sections"][0]["f0_change_percent"]["p95"].get<double>(), 1 - std::sqrt(0.1), 0.02);
    EXPECT_NEAR(normal["sections"][0]["f0_change_percent"]["p95"].get<double>(), 1.645 / 3 / std::sqrt(2.0), 0.02);
}

// However small the changes, the spread's columns stay apart.
TEST(MonteCarlo, TheSpreadsColumnsStandApart) {
    const Finished f = run_command(trials(butterworth2, {"--trials=500", "--resistor-tolerance=0.0000001%",
                                                         "--capacitor-tolerance=0.00000001"}));
    ASSERT_EQ(f.status, 0) << described(f);
    const std::size_t from = f.output.find("\n1        f0");
    ASSERT_NE(from, std::string::npos) << f.output;
    const std::string line = f.output.substr(from + 1, f.output.find('\n', from + 1) - from - 1);
    int cells = 0;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i == line.size()) break;
        ++cells;
        const std::size_t gap = line.find("  ", i);
        i = gap == std::string::npos ? line.size() : gap;
    }
    EXPECT_EQ(cells, 5) << line;
}

TEST(MonteCarlo, TheResponseGainsItsBand) {
    const Finished f = run_command(trials(butterworth2, {"--trials=200", "--format=response"}));
    ASSERT_EQ(f.status, 0) << described(f);
    EXPECT_TRUE(f.output.starts_with(
        "frequency_hz,magnitude_db,phase_deg,group_delay_s,magnitude_db_p5,magnitude_db_p50,magnitude_db_p95\n"));
    // At the cutoff the band lies about the design's -3 dB.
    const std::size_t at = f.output.find("\n1000,");
    ASSERT_NE(at, std::string::npos);
    std::vector<double> cells;
    std::string line = f.output.substr(at + 1, f.output.find('\n', at + 1) - at - 1);
    for (std::size_t i = 0; i <= line.size();) {
        const std::size_t end = std::min(line.find(',', i), line.size());
        cells.push_back(std::stod(line.substr(i, end - i)));
        i = end + 1;
    }
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_LT(cells[4], cells[5]);
    EXPECT_LT(cells[5], cells[6]);
    EXPECT_NEAR(cells[5], cells[1], 0.1);
}

TEST(MonteCarlo, RefusedCommandLines) {
    struct Case {
        std::vector<std::string> more;
        const char* message;
    };
    const Case cases[] = {
        {{"--trials=0"}, "--trials expects a whole number of trials from 1 to 10000000, not '0'"},
        {{"--trials=1.5"}, "--trials expects a whole number of trials from 1 to 10000000, not '1.5'"},
        {{"--trials=10000001"}, "--trials expects a whole number of trials from 1 to 10000000, not '10000001'"},
        {{"--trials=100", "--threads=0"}, "--threads expects a whole number of threads from 1 to 1024, not '0'"},
        {{"--trials=100", "--seed=x"}, "--seed expects a whole number from 0 to 18446744073709551615, not 'x'"},
        {{"--trials=100", "--distribution=gauss"}, "--distribution expects uniform or normal, not 'gauss'"},
        {{"--trials=100", "--resistor-tolerance=-1%"},
         "--resistor-tolerance expects a tolerance in percent such as 1, 0.5 or 5%, from zero up to 100, not '-1%'"},
        {{"--trials=100", "--capacitor-tolerance=100%"},
         "--capacitor-tolerance expects a tolerance in percent such as 1, 0.5 or 5%, from zero up to 100, not '100%'"},
        {{"--trials=100", "--capacitor-tolerance=100"},
         "--capacitor-tolerance expects a tolerance in percent such as 1, 0.5 or 5%, from zero up to 100, not '100'"},
        {{"--trials=100", "--passband-tolerance=-0.1"},
         "--passband-tolerance expects a deviation in dB from zero up, such as 0.5, not '-0.1'"},
        {{"--trials=100", "--format=drawing"}, "--trials goes with --format=sections, json or response"},
        {{"--trials=100", "--format=spice"}, "--trials goes with --format=sections, json or response"},
        {{"--trials=100", "--format=bom"}, "--trials goes with --format=sections, json or response"},
        {{"--seed=3"}, "--seed goes with --trials=N"},
        {{"--passband-tolerance=1"}, "--passband-tolerance goes with --trials=N"},
        {{"--series=E24", "--resistors=E96"}, "--series rounds every computed element; it does not go with --resistors"},
        {{"--capacitors=E96"}, "--capacitors expects E6, E12 or E24, not 'E96'"},
        {{"--resistors=E12"}, "--resistors expects E24, E48, E96 or E192, not 'E12'"},
    };
    for (const Case& c : cases) {
        Arguments a = butterworth2;
        a.insert(a.end(), c.more.begin(), c.more.end());
        const Finished f = run_command(a);
        EXPECT_EQ(f.status, 2) << c.message;
        EXPECT_EQ(f.output, "") << c.message;
        EXPECT_EQ(f.error, "quelvane: " + std::string(c.message) + "\nTry 'quelvane --help'.\n");
    }
    // Tolerances as engineers write them: in percent, with the sign or
    // without.
    const std::pair<const char*, double> tolerances[] = {{"1%", 0.01}, {"1", 0.01}, {"5 %", 0.05}, {"0.5%", 0.005},
                                                         {"0.5", 0.005}, {"0", 0}, {"99.9", 0.999}};
    for (const auto& [t, fraction] : tolerances) {
        Arguments a = butterworth2;
        a.insert(a.end(), {"--trials=10", std::string("--resistor-tolerance=") + t, "--format=json"});
        const Finished f = run_command(a);
        ASSERT_EQ(f.status, 0) << t << ": " << described(f);
        EXPECT_DOUBLE_EQ(Json::parse(f.output)["monte_carlo"]["resistor_tolerance"].get<double>(), fraction) << t;
    }
}

// The op-amps' line: the GBW that keeps the design's pass band within
// 0.1 dB, as the JSON gives it.
std::string op_amps(const Json& j) {
    const double needed = j["gbw_for_passband_hz"].get<double>();
    char text[64];
    std::snprintf(text, sizeof text, "%.3g MHz", needed / 1e6);
    std::string line = "U1";
    for (std::size_t i = 2; i <= j["sections"].size(); ++i) line += " U" + std::to_string(i);
    return line + ",op-amp,GBW >= " + text + ",," + std::to_string(j["sections"].size()) + "\n";
}

// Chebyshev 1 dB, order 5, at 10 kHz with 10 kohm: the table's 3.8079,
// 8.5955, 0.2458, 11.178 and 0.0905 over 2 pi 10^8, and their E24 values.
TEST(BillOfMaterials, OneLineAValueThenTheOpAmps) {
    const Arguments design = {"--chebyshev=1", "--lowpass", "-n", "5", "-f", "10k", "-R", "10k"};
    const Finished exact = run_command(trials(design, {"--format=bom"}));
    EXPECT_EQ(exact.output,
              "references,kind,value,series,count\n"
              "C5,capacitor,144.0p,,1\n"
              "C3,capacitor,391.2p,,1\n"
              "C1,capacitor,6.060n,,1\n"
              "C2,capacitor,13.68n,,1\n"
              "C4,capacitor,17.79n,,1\n"
              "R1 R2 R3 R4 R5,resistor,10.00k,,5\n" +
                  op_amps(json_of(design)));
    const Finished e24 = run_command(trials(design, {"--series=E24", "--format=bom"}));
    EXPECT_EQ(e24.output,
              "references,kind,value,series,count\n"
              "C5,capacitor,150p,E24,1\n"
              "C3,capacitor,390p,E24,1\n"
              "C1,capacitor,6.2n,E24,1\n"
              "C2,capacitor,13n,E24,1\n"
              "C4,capacitor,18n,E24,1\n"
              "R1 R2 R3 R4 R5,resistor,10k,E24,5\n" +
                  op_amps(json_of(trials(design, {"--series=E24"}))));
    // A value the series lacks keeps four digits: 4.7 nF is no E96 value.
    const Finished e96 = run_command({"--bessel", "--highpass", "-n", "2", "-f", "1k", "-C", "4n7", "--series=E96", "--format=bom"});
    EXPECT_TRUE(e96.output.starts_with("references,kind,value,series,count\nC1 C2,capacitor,4.700n,,2\n")) << e96.output;
}

}  // namespace
