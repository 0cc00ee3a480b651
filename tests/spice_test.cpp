// The netlist as ngspice runs it: the simulated response of every design
// against its family's, and the op-amps' GBW, set in one line, at work.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ngspice.h"
#include "poles.h"
#include "process.h"

namespace {

using namespace test;

using Point = Simulated;

// The netlist as ngspice runs it.
std::vector<Point> simulated(const std::string& netlist) { return simulate(netlist); }

constexpr double db_per_neper = 20 / std::numbers::ln10;

// The family's magnitude at f in dB, with the unity gain the sections have
// where they pass, and how far from it the table's 0.2 % on its poles can
// take the realized one (to first order, with a margin).
struct Ideal {
    double db, tolerance;
};

Ideal ideal(int family, bool lowpass, int order, double cutoff_hz, double f) {
    const double ratio = lowpass ? f / cutoff_hz : cutoff_hz / f;
    const Complex x(0, ratio);
    double log_magnitude = 0, sensitivity = 0;
    for (Complex p : reference_poles(family, order)) {
        log_magnitude += std::log(std::abs(p) / std::abs(x - p));
        sensitivity += std::abs(x / (x - p));
    }
    return {db_per_neper * log_magnitude, db_per_neper * 0.003 * sensitivity + 0.002};
}

Arguments arguments_for(int family, bool lowpass, int order, const char* cutoff) {
    return {family_option(family), lowpass ? "--lowpass" : "--highpass", "-n", std::to_string(order), "-f", cutoff,
            lowpass ? "-R" : "-C", lowpass ? "4k7" : "10n", "--format=spice"};
}

TEST(Spice, NgspiceSimulatesEveryDesignAsItsFamilyResponds) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    for (int family = 0; family < 6; ++family) {
        for (bool lowpass : {true, false}) {
            for (int order = 2; order <= 10; ++order) {
                const std::string what = "family " + std::to_string(family) + (lowpass ? " low" : " high") +
                                         "-pass order " + std::to_string(order);
                const Finished f = run_command(arguments_for(family, lowpass, order, "3.3k"));
                ASSERT_EQ(f.status, 0) << what;
                const std::vector<Point> points = simulated(f.output);
                // Fifty points a decade, two decades either side of the cutoff.
                ASSERT_EQ(points.size(), 201u) << what;
                EXPECT_NEAR(points.front().hz, 33, 1e-6) << what;
                EXPECT_NEAR(points.back().hz, 330e3, 1e-2) << what;
                // Around the cutoff, where the families differ most.
                for (size_t i = 80; i <= 120; i += 5) {
                    const Ideal expected = ideal(family, lowpass, order, 3300, points[i].hz);
                    EXPECT_NEAR(points[i].db, expected.db, expected.tolerance) << what << " at " << points[i].hz << " Hz";
                }
            }
        }
    }
}

// Orders to 20 and any ripple, from the poles, in ngspice: within 0.01 dB
// of the family's response wherever ngspice's own digits tell it.
TEST(Spice, OrdersToTwentyAndAnyRippleRunAsTheFamilyResponds) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    struct Family {
        std::string option;
        bool bessel;
        double ripple_db;
    };
    const Family families[] = {{"--butterworth", false, 0}, {"--bessel", true, 0}, {"--chebyshev=0.1", false, 0.1},
                               {"--chebyshev=3", false, 3}, {"--chebyshev=0.7", false, 0.7}};
    for (const Family& family : families)
        for (bool lowpass : {true, false})
            for (int order : {6, 13, 20}) {
                if (order == 6 && family.ripple_db == 0) continue;
                const std::string what = family.option + (lowpass ? " low" : " high") + "-pass order " + std::to_string(order);
                const Finished f = run_command({family.option, lowpass ? "--lowpass" : "--highpass", "-n", std::to_string(order),
                                                "-f", "3.3k", lowpass ? "-R" : "-C", lowpass ? "4k7" : "10n", "--format=spice"});
                ASSERT_EQ(f.status, 0) << what << described(f);
                const Poles poles = family.bessel ? bessel_poles(order) : chebyshev_poles(order, family.ripple_db);
                const std::vector<Point> points = simulated(f.output);
                ASSERT_EQ(points.size(), 201u) << what;
                for (const Point& p : points) {
                    const Complex x(0, lowpass ? p.hz / 3300 : 3300 / p.hz);
                    double log_magnitude = 0;
                    for (const Complex& pole : poles) log_magnitude += std::log(std::abs(pole) / std::abs(x - pole));
                    const double expected = db_per_neper * log_magnitude;
                    if (expected < -150) continue;
                    EXPECT_NEAR(p.db, expected, 0.01) << what << " at " << p.hz << " Hz";
                }
            }
}

TEST(Spice, TheSweepHasEveryPointWhateverTheCutoff) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    // Cutoffs that single precision holds only nearly.
    for (const char* cutoff : {"3.3m", "1m", "0.7", "33.3k", "1.1G"}) {
        const std::vector<Point> points = simulated(run_command(arguments_for(0, true, 4, cutoff)).output);
        EXPECT_EQ(points.size(), 201u) << cutoff;
    }
}

TEST(Spice, TheGbwLineSetsEveryOpAmp) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    const std::string netlist = run_command(arguments_for(4, true, 6, "10k")).output;
    const std::regex gbw_line(R"(\n\.param gbw=\S+\n)");
    ASSERT_TRUE(std::regex_search(netlist, gbw_line));
    const std::regex needed(R"(needs at least ([0-9.]+) (k|M)Hz)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(netlist, m, needed));
    const double most = std::stod(m[1]) * (m[2] == "k" ? 1e3 : 1e6);
    const auto deviation = [&](double gbw) {
        const std::vector<Point> points =
            simulated(std::regex_replace(netlist, gbw_line, "\n.param gbw=" + std::to_string(gbw) + "\n"));
        double worst = 0;
        for (size_t i = 80; i <= 120; ++i)
            worst = std::max(worst, std::abs(points.at(i).db - ideal(4, true, 6, 10e3, points[i].hz).db));
        return worst;
    };
    // As given, the op-amps are ideal; at what the most demanding section
    // needs, the response is near the family's; at a tenth of it, far off.
    const double ideal_one = deviation(most * 1e4), enough = deviation(most * 1.01), too_little = deviation(most / 10);
    EXPECT_LT(ideal_one, 0.05);
    EXPECT_LT(ideal_one, enough);
    EXPECT_LT(enough, 1.0);
    EXPECT_GT(too_little, 3 * enough);
}

}  // namespace
