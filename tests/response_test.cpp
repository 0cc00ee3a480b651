// The response as data: with the computed values, against the family's
// response from its poles; with standard values, against ngspice's
// simulation of the same netlist; and the sections' summary line against a
// computation of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "circuit.h"
#include "ngspice.h"
#include "poles.h"
#include "process.h"

namespace {

using namespace test;
using Json = nlohmann::ordered_json;


Arguments design(int family, bool lowpass, int order, const std::string& cutoff, std::vector<std::string> more = {}) {
    Arguments a = {family_option(family), lowpass ? "--lowpass" : "--highpass", "-n", std::to_string(order), "-f", cutoff,
                   lowpass ? "-R" : "-C", lowpass ? "22k" : "6n8"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

struct Row {
    double hz, db, degrees, seconds;
    double ideal_db = 0, ideal_degrees = 0, ideal_seconds = 0;
};

std::vector<Row> csv_of(const Arguments& arguments, bool with_ideal) {
    const Finished f = run_command(arguments);
    EXPECT_EQ(f.status, 0);
    std::istringstream lines(f.output);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, with_ideal ? "frequency_hz,magnitude_db,phase_deg,group_delay_s,ideal_magnitude_db,ideal_phase_deg,"
                                 "ideal_group_delay_s"
                               : "frequency_hz,magnitude_db,phase_deg,group_delay_s");
    std::vector<Row> rows;
    while (std::getline(lines, line)) {
        std::vector<double> v;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) v.push_back(std::stod(cell));
        EXPECT_EQ(v.size(), with_ideal ? 7u : 4u) << line;
        if (v.size() < 4) continue;
        Row r{v[0], v[1], v[2], v[3]};
        if (v.size() == 7) r.ideal_db = v[4], r.ideal_degrees = v[5], r.ideal_seconds = v[6];
        rows.push_back(r);
    }
    return rows;
}

constexpr double db_per_neper = 20 / std::numbers::ln10;
constexpr double degrees = 180 / std::numbers::pi;

// The family's response at f from its poles, and how far the table's 0.2 %
// on those poles can move it (to first order, with a margin).
struct Ideal {
    double db, degrees, seconds;
    double db_tolerance, degree_tolerance, second_tolerance;
};

Ideal family_response(int family, bool lowpass, int order, double cutoff_hz, double f) {
    const double wc = 2 * std::numbers::pi * cutoff_hz;
    // A high-pass design's poles are the low-pass ones turned over, with as
    // many zeros at the origin.
    const double w = f / cutoff_hz;
    const Complex x(0, w);
    Ideal r{0, lowpass ? 0.0 : order * 90.0, 0, 0, 0, 0};
    for (Complex p : reference_poles(family, order)) {
        const Complex q = lowpass ? p : 1.0 / p;
        // Low-pass: the pole's factor -q / (x - q); high-pass: x / (x - q).
        r.db += db_per_neper * std::log((lowpass ? std::abs(q) : w) / std::abs(x - q));
        r.degrees -= degrees * std::atan2(w - q.imag(), -q.real());
        r.seconds += -q.real() / std::norm(x - q) / wc;
        // d log(factor) / d log(q): x / (x - q) for the low-pass factor, q / (x - q) for the high-pass one.
        const double sensitivity = std::abs((lowpass ? x : q) / (x - q));
        r.db_tolerance += db_per_neper * 0.003 * sensitivity;
        r.degree_tolerance += degrees * 0.003 * sensitivity;
        r.second_tolerance += 0.003 * 2 * std::abs(q) / std::norm(x - q) / wc;
    }
    r.db_tolerance += 1e-6;
    r.degree_tolerance += 1e-6;
    return r;
}

TEST(Response, WithTheComputedValuesItIsTheFamilys) {
    // An ordinary cutoff, and the far ends of what the numbers hold.
    const std::pair<const char*, double> cutoffs[] = {{"2.2k", 2200}, {"3T", 3e12}, {"1m", 1e-3}};
    for (const auto& [cutoff, hz] : cutoffs)
        for (int family = 0; family < 6; ++family)
            for (bool lowpass : {true, false})
                for (int order : {2, 3, 6, 9}) {
                    if (hz != 2200 && order != 3 && order != 6) continue;
                    const std::string what = std::string(family_option(family)) + (lowpass ? " low" : " high") + "-pass order " +
                                             std::to_string(order) + ", cutoff " + cutoff;
                    const std::vector<Row> rows = csv_of(design(family, lowpass, order, cutoff, {"--format=response"}), false);
                    ASSERT_EQ(rows.size(), 201u) << what;
                    EXPECT_NEAR(rows.front().hz / (hz / 100), 1, 1e-7) << what;
                    EXPECT_NEAR(rows[100].hz / hz, 1, 1e-7) << what;
                    EXPECT_NEAR(rows.back().hz / (hz * 100), 1, 1e-7) << what;
                    for (size_t i = 1; i < rows.size(); ++i)
                        EXPECT_NEAR(std::log10(rows[i].hz / rows[i - 1].hz), 1.0 / 50, 1e-7) << what;
                    for (size_t i : {0, 50, 80, 95, 100, 105, 120, 150, 200}) {
                        const Ideal e = family_response(family, lowpass, order, hz, rows[i].hz);
                        EXPECT_NEAR(rows[i].db, e.db, e.db_tolerance) << what << " at " << rows[i].hz << " Hz";
                        EXPECT_NEAR(rows[i].degrees, e.degrees, e.degree_tolerance) << what << " at " << rows[i].hz << " Hz";
                        // Eight digits are printed.
                        EXPECT_NEAR(rows[i].seconds, e.seconds, e.second_tolerance + std::abs(e.seconds) * 1e-7)
                            << what << " at " << rows[i].hz;
                    }
                }
}

// From the poles the element values are the family's own, in double
// precision: the response is its ideal one to far below what the table's
// four figures give, over the whole sweep.
TEST(Response, FromThePolesItIsTheFamilysWithinATenThousandthOfADecibel) {
    for (int family = 0; family < 6; ++family)
        for (bool lowpass : {true, false})
            for (int order = 2; order <= 10; ++order) {
                const std::string what = std::string(family_option(family)) + (lowpass ? " low" : " high") + "-pass order " +
                                         std::to_string(order);
                const std::vector<Row> rows =
                    csv_of(design(family, lowpass, order, "2.2k", {"--from-poles", "--format=response"}), false);
                ASSERT_EQ(rows.size(), 201u) << what;
                for (const Row& r : rows)
                    EXPECT_NEAR(r.db, family_response(family, lowpass, order, 2200, r.hz).db, 1e-4) << what << " at " << r.hz;
            }
}

// A family beyond the table: Butterworth (ripple 0), Bessel, or Chebyshev
// of any ripple; its option and its poles.
struct Beyond {
    std::string option;
    bool bessel;
    double ripple_db;

    Poles poles(int order) const { return bessel ? bessel_poles(order) : chebyshev_poles(order, ripple_db); }
};

const Beyond beyond_the_table[] = {{"--butterworth", false, 0},     {"--bessel", true, 0},
                                   {"--chebyshev=0.01", false, 0.01}, {"--chebyshev=0.1", false, 0.1},
                                   {"--chebyshev=0.7", false, 0.7},   {"--chebyshev=1", false, 1},
                                   {"--chebyshev=3", false, 3}};

// The prototype's magnitude in dB at f, the cutoff at its reference
// frequency; a high-pass one's turned over.
double prototype_db(const Poles& poles, bool lowpass, double cutoff_hz, double f) {
    const Complex x(0, lowpass ? f / cutoff_hz : cutoff_hz / f);
    double log_magnitude = 0;
    for (const Complex& p : poles) log_magnitude += std::log(std::abs(p) / std::abs(x - p));
    return db_per_neper * log_magnitude;
}

// Orders 11 to 20, and ripples the table has not, come from the poles in
// double precision: the family's own response over the whole sweep.
TEST(Response, OrdersToTwentyAndAnyRippleAreTheFamilysWithinATenThousandthOfADecibel) {
    for (const Beyond& family : beyond_the_table)
        for (bool lowpass : {true, false})
            for (int order : {2, 5, 11, 14, 17, 20}) {
                const bool in_table = order <= 10 && (family.ripple_db == 0 || family.ripple_db == 1);
                if (in_table) continue;
                const std::string what = family.option + (lowpass ? " low" : " high") + "-pass order " + std::to_string(order);
                const Arguments a = {family.option, lowpass ? "--lowpass" : "--highpass", "-n", std::to_string(order), "-f",
                                     "2.2k", lowpass ? "-R" : "-C", lowpass ? "22k" : "6n8", "--format=response"};
                const Poles poles = family.poles(order);
                const std::vector<Row> rows = csv_of(a, false);
                ASSERT_EQ(rows.size(), 201u) << what;
                for (const Row& r : rows) {
                    const double expected = prototype_db(poles, lowpass, 2200, r.hz);
                    // The table's eight significant digits, far down the stop band.
                    EXPECT_NEAR(r.db, expected, std::max(1e-4, std::abs(expected) * 2e-8)) << what << " at " << r.hz;
                }
            }
}

TEST(Response, PointsADecadeAsAsked) {
    const Arguments plain = design(4, false, 5, "3.3k", {"--format=response"});
    EXPECT_EQ(run_command(plain).output, run_command(design(4, false, 5, "3.3k", {"--format=response", "--points=50"})).output);
    for (int per_decade : {10, 137, 10000}) {
        const std::vector<Row> rows =
            csv_of(design(4, false, 5, "3.3k", {"--format=response", "--points=" + std::to_string(per_decade)}), false);
        const size_t n = static_cast<size_t>(per_decade);
        ASSERT_EQ(rows.size(), 4 * n + 1) << per_decade;
        EXPECT_NEAR(rows.front().hz / 33, 1, 1e-7) << per_decade;
        EXPECT_NEAR(rows[2 * n].hz / 3300, 1, 1e-7) << per_decade;
        EXPECT_NEAR(rows.back().hz / 330e3, 1, 1e-7) << per_decade;
        for (size_t i = 1; i < rows.size(); ++i)
            ASSERT_NEAR(std::log10(rows[i].hz / rows[i - 1].hz) * per_decade, 1, 1e-3) << per_decade << ", row " << i;
        for (size_t i : {n / 2, 2 * n - 3, 2 * n + 1, 3 * n}) {
            const Ideal e = family_response(4, false, 5, 3300, rows[i].hz);
            EXPECT_NEAR(rows[i].db, e.db, e.db_tolerance) << per_decade << " at " << rows[i].hz << " Hz";
            EXPECT_NEAR(rows[i].seconds, e.seconds, e.second_tolerance + std::abs(e.seconds) * 1e-7) << per_decade;
        }
    }
}

TEST(Response, WithStandardValuesItIsWhatNgspiceSimulates) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    struct Case {
        int family;
        bool lowpass;
        int order;
        std::vector<std::string> parts;
    };
    // Rounded to one series, and chosen from two: every part its own value.
    const Case cases[] = {{4, true, 5, {"--series=E24"}},
                          {1, false, 4, {"--series=E12"}},
                          {5, true, 8, {"--series=E6"}},
                          {0, false, 7, {"--series=E96"}},
                          {3, true, 3, {"--series=E192"}},
                          {4, true, 9, {"--capacitors=E12", "--resistors=E96"}},
                          {5, false, 8, {"--capacitors=E12", "--resistors=E24"}},
                          {2, false, 5, {"--capacitors=E6", "--resistors=E96"}}};
    for (const Case& c : cases) {
        const bool rounded = c.parts.size() == 1;
        std::vector<std::string> response = c.parts, spice = c.parts;
        response.push_back("--format=response");
        spice.push_back("--format=spice");
        const std::string what = std::string(family_option(c.family)) + " " + c.parts[0];
        const std::vector<Row> rows = csv_of(design(c.family, c.lowpass, c.order, "10k", response), true);
        const std::string netlist = run_command(design(c.family, c.lowpass, c.order, "10k", spice)).output;
        const std::vector<Simulated> points = simulate(netlist);
        ASSERT_EQ(points.size(), rows.size()) << what;
        // The netlist's op-amps are ideal but for their far pole, which lags
        // each by atan(f / GBW) at the top of the sweep.
        std::smatch m;
        ASSERT_TRUE(std::regex_search(netlist, m, std::regex(R"(\n\.param gbw=(\d+)(k|meg|g|t)?\n)"))) << netlist;
        const double gbw = std::stod(m[1]) * (m[2] == "k" ? 1e3 : m[2] == "meg" ? 1e6 : m[2] == "g" ? 1e9 : m[2] == "t" ? 1e12 : 1);
        const std::regex amplifier("\nXU");
        const auto amplifiers =
            std::distance(std::sregex_iterator(netlist.begin(), netlist.end(), amplifier), std::sregex_iterator());
        double worst_db = 0, worst_degrees = 0, moved = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(points[i].hz / rows[i].hz, 1, 1e-6) << what;
            // ngspice's phase is wrapped to a turn; its op-amps are ideal only
            // nearly, and it prints six digits.
            double turned = std::fmod(rows[i].degrees - points[i].radians * degrees, 360.0);
            if (turned > 180) turned -= 360;
            if (turned < -180) turned += 360;
            if (rows[i].db > -100) {
                worst_db = std::max(worst_db, std::abs(rows[i].db - points[i].db));
                const double lag = static_cast<double>(amplifiers) * std::atan(rows[i].hz / gbw) * degrees;
                worst_degrees = std::max(worst_degrees, std::abs(turned) - lag);
            }
            moved = std::max(moved, std::abs(rows[i].db - rows[i].ideal_db));
        }
        EXPECT_LT(worst_db, 0.005) << what;
        EXPECT_LT(worst_degrees, 0.01) << what;
        // And the standard values did move the response; the chosen ones
        // keep it.
        if (rounded) {
            EXPECT_GT(moved, 0.01) << what;
        } else {
            EXPECT_LT(moved, 0.5) << what;
        }
    }
}

// The summary from the JSON's two sets of elements, through each section's
// own circuit: how far the built one's -3 dB point lies from the ideal
// one's, the largest difference in the pass band.
struct Summary {
    double shift, pass_band_db;
};

double magnitude_db(const std::vector<Poles>& sections, const std::vector<int>& zeros, double hz) {
    const Complex s(0, 2 * std::numbers::pi * hz);
    double db = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        Complex h = 1;
        for (Complex p : sections[i]) h *= -p / (s - p);
        // High-pass: as many zeros at the origin, unity gain far above.
        for (int z = 0; z < zeros[i]; ++z) h *= s / -sections[i][static_cast<size_t>(z)];
        db += db_per_neper * std::log(std::abs(h));
    }
    return db;
}

Summary summary_of(const Json& j, bool lowpass, double cutoff_hz) {
    std::vector<Poles> built, ideal;
    std::vector<int> zeros;
    for (const Json& s : j["sections"]) {
        for (const char* key : {"elements", "ideal_elements"}) {
            SectionCircuit c;
            c.lowpass = lowpass;
            c.order = s["order"];
            std::vector<std::pair<int, double>> series, parts;  // by reference number
            for (const auto& [name, value] : s[key].items())
                ((name[0] == 'R') == lowpass ? series : parts).push_back({std::stoi(name.substr(1)), value});
            std::sort(series.begin(), series.end());
            std::sort(parts.begin(), parts.end());
            for (size_t i = 0; i < series.size(); ++i) c.series[i] = series[i].second;
            for (size_t i = 0; i < parts.size(); ++i) c.elements[i] = parts[i].second;
            (std::string(key) == "elements" ? built : ideal).push_back(circuit_poles(c, 0));
        }
        zeros.push_back(lowpass ? 0 : s["order"].get<int>());
    }
    // Where a response first reaches -3 dB (half the power) coming from
    // deep in the stop band, then halved.
    const auto edge = [&](const std::vector<Poles>& sections) {
        const double level = -10 * std::log10(2.0);
        double outer = lowpass ? cutoff_hz * 10 : cutoff_hz / 10, inner = outer;
        while (magnitude_db(sections, zeros, inner) < level) {
            outer = inner;
            inner = lowpass ? inner / 1.0005 : inner * 1.0005;
        }
        for (int i = 0; i < 60; ++i) {
            const double middle = std::sqrt(inner * outer);
            (magnitude_db(sections, zeros, middle) >= level ? inner : outer) = middle;
        }
        return inner;
    };
    Summary s{edge(built) / edge(ideal) - 1, 0};
    for (double f = lowpass ? cutoff_hz / 1000 : cutoff_hz; f <= (lowpass ? cutoff_hz : cutoff_hz * 1000) * 1.0000001; f *= 1.001)
        s.pass_band_db = std::max(s.pass_band_db, std::abs(magnitude_db(built, zeros, f) - magnitude_db(ideal, zeros, f)));
    return s;
}

TEST(Sections, TheSummaryLineIsTheFiltersOwn) {
    struct Case {
        Arguments arguments;
        bool lowpass;
    };
    const Case cases[] = {
        {{"--chebyshev=1", "--lowpass", "-n", "5", "-f", "10k", "-R", "10k", "--series=E24"}, true},
        {{"--butterworth", "--highpass", "-n", "6", "-f", "1k", "-C", "10n", "--series=E12"}, false},
        {{"--bessel", "--lowpass", "-n", "4", "-f", "330", "-R", "4k7", "--series=E6"}, true},
        // The level is the ideal one's at the cutoff given: -3 dB.
        {{"--bessel", "--highpass", "-n", "7", "-f", "2k", "-C", "10n", "--cutoff-at=3db", "--series=E12"}, false},
    };
    for (const Case& c : cases) {
        Arguments json = c.arguments, table = c.arguments;
        json.push_back("--format=json");
        table.push_back("--format=sections");
        const Json j = Json::parse(run_command(json).output);
        const Summary expected = summary_of(j, c.lowpass, j["cutoff_hz"]);
        // The line as one, however it is wrapped.
        const std::string output = std::regex_replace(run_command(table).output, std::regex(",\n"), ", ");
        std::smatch m;
        const std::regex line(R"(\n(E\d+) values: -3 dB point moved by ([-+][0-9.]+) %, pass band within ([0-9.]+) dB of the ideal\n)");
        ASSERT_TRUE(std::regex_search(output, m, line)) << output;
        EXPECT_EQ("--series=" + m[1].str(), c.arguments.back());
        EXPECT_NEAR(std::stod(m[2]), expected.shift * 100, 0.006) << c.arguments.back();
        EXPECT_NEAR(std::stod(m[3]), expected.pass_band_db, 0.0006 + expected.pass_band_db * 0.002) << c.arguments.back();
    }
}

}  // namespace
