// The yield and the shares the JSON tells, against the same builds drawn
// and analysed here on their own (shares.h), from the parts the JSON lists.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "process.h"
#include "shares.h"

namespace {

using namespace test;
using Json = nlohmann::ordered_json;

// The design's parts as the program holds them: floats, which the JSON's
// shortest digits read back as.
DesignCircuit circuit_of(const Json& j, const char* elements) {
    DesignCircuit d;
    d.lowpass = j["kind"] == "lowpass";
    d.cutoff_hz = j["table_cutoff_hz"].get<double>();
    for (const Json& s : j["sections"]) {
        SectionCircuit c;
        c.lowpass = d.lowpass;
        c.order = s["order"].get<int>();
        int series = 0, others = 0;
        for (const auto& [name, value] : s[elements].items()) {
            const double part = static_cast<float>(value.get<double>());
            (s["roles"][name] == "series" ? c.series[series++] : c.elements[others++]) = part;
        }
        d.sections.push_back(c);
    }
    return d;
}

double percent(long count, long trials) { return 100.0 * static_cast<double>(count) / static_cast<double>(trials); }

struct Case {
    Arguments arguments;
    long trials;
    Draws draws;
    double stop_hz, stop_db, passband_db;
};

// The first is the design of 30.82 % (a count of both limits) where the pass
// band's share alone is 42.63 % and the stop band's 67.33 %.
TEST(Yield, TheJsonTellsTheSharesOfTheBuildsThatMeetEachLimitAndBoth) {
    const Case cases[] = {
        {{"--butterworth", "--lowpass", "-f", "1k", "-R", "10k", "--stopband=2.5k:39.5", "--trials=10000",
          "--passband-tolerance=0.3"},
         10000, {1, 0.01, 0.05}, 2500, 39.5, 0.3},
        {{"--chebyshev=1", "--highpass", "-n", "5", "-f", "2k", "-C", "4n7", "--series=E24", "--stopband=800:56.5",
          "--trials=4000", "--passband-tolerance=2", "--resistor-tolerance=2%", "--capacitor-tolerance=10%", "--seed=9"},
         4000, {9, 0.02, 0.10}, 800, 56.5, 2},
    };
    for (const Case& c : cases) {
        Arguments a = c.arguments;
        a.push_back("--format=json");
        const Finished f = run_command(a);
        ASSERT_EQ(f.status, 0) << described(f);
        const Json j = Json::parse(f.output);
        const DesignCircuit built = circuit_of(j, "elements");
        const DesignCircuit exact = j["sections"][0].contains("ideal_elements") ? circuit_of(j, "ideal_elements") : built;
        const Met met = met_by_builds(exact, built, c.draws, c.trials, c.stop_hz, c.stop_db, c.passband_db);
        ASSERT_LT(met.both, std::min(met.stop_band, met.pass_band)) << a[0];
        const Json& mc = j["monte_carlo"];
        EXPECT_DOUBLE_EQ(mc["stopband_met_percent"].get<double>(), percent(met.stop_band, c.trials)) << a[0];
        EXPECT_DOUBLE_EQ(mc["passband_met_percent"].get<double>(), percent(met.pass_band, c.trials)) << a[0];
        EXPECT_DOUBLE_EQ(mc["yield_percent"].get<double>(), percent(met.both, c.trials)) << a[0];
    }
}

// The builds' -3 dB point is the filter's figure: its spread is that of the
// builds' own -3 dB points, with the cutoff at the table's or at the -3 dB
// point (where the ripple edge's spread was once shown instead).
TEST(MonteCarlo, TheMinus3dBPointsSpreadIsTheBuildsOwn) {
    const Arguments designs[] = {
        {"--bessel", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k", "--cutoff-at=3db", "--trials=1000"},
        {"--chebyshev=1", "--highpass", "-n", "5", "-f", "2k", "-C", "4n7", "--trials=1000"},
    };
    for (Arguments a : designs) {
        a.push_back("--format=json");
        const Finished f = run_command(a);
        ASSERT_EQ(f.status, 0) << described(f);
        const Json j = Json::parse(f.output);
        const DesignCircuit built = circuit_of(j, "elements");
        const double exact = half_power_hz(built, j["f3db_hz"].get<double>());
        std::vector<double> shifts;
        for (std::uint32_t trial = 0; trial < 1000; ++trial)
            shifts.push_back((half_power_hz(drawn_build(built, {}, trial), exact) / exact - 1) * 100);
        const Json& spread = j["monte_carlo"]["f3db_shift_percent"];
        for (const auto& [key, p] : {std::pair{"p5", 5.0}, {"p50", 50.0}, {"p95", 95.0}})
            EXPECT_NEAR(spread[key].get<double>(), nearest_rank(shifts, p), 1e-4) << a[0] << " " << key;
    }
    const Json bessel = Json::parse(run_command({"--bessel", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k",
                                                 "--cutoff-at=3db", "--trials=1000", "--format=json"})
                                        .output);
    // At the -3 dB point the cutoff's level is that point's: the two agree.
    EXPECT_EQ(bessel["monte_carlo"]["cutoff_shift_percent"], bessel["monte_carlo"]["f3db_shift_percent"]);
}

}  // namespace
