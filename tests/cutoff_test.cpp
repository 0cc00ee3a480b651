// The -3 dB point: as the JSON and the sections table tell it, against the
// family's poles; and with --cutoff-at=3db, on the cutoff given, as the
// element values themselves put it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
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

constexpr double half_power_db = -3.0102999566398120;
constexpr double db_per_neper = 20 / std::numbers::ln10;

struct Design {
    int family;
    bool lowpass;
    int order;
    std::string cutoff;
    double hz;

    Arguments arguments(std::initializer_list<std::string> more) const {
        Arguments a = {family_option(family), lowpass ? "--lowpass" : "--highpass", "-n", std::to_string(order),
                       "-f", cutoff, lowpass ? "-R" : "-C", lowpass ? "22k" : "6n8"};
        a.insert(a.end(), more);
        return a;
    }
    std::string name() const {
        return std::string(family_option(family)) + (lowpass ? " low" : " high") + "-pass order " + std::to_string(order) +
               ", cutoff " + cutoff;
    }
};

std::vector<Design> designs_at(const std::string& cutoff, double hz) {
    std::vector<Design> designs;
    for (int family = 0; family < 6; ++family)
        for (bool lowpass : {true, false})
            for (int order = 2; order <= 10; ++order) designs.push_back({family, lowpass, order, cutoff, hz});
    return designs;
}

// Where a magnitude first reaches half the power coming from the stop band:
// a decade beyond from_hz, stepped toward the pass band, then halved.
template <typename Magnitude>
double half_power_point(const Magnitude& db, bool lowpass, double from_hz) {
    double outer = lowpass ? from_hz * 10 : from_hz / 10, inner = outer;
    while (db(inner) < half_power_db) {
        outer = inner;
        inner = lowpass ? inner / 1.0005 : inner * 1.0005;
    }
    for (int i = 0; i < 60; ++i) {
        const double middle = std::sqrt(inner * outer);
        (db(middle) >= half_power_db ? inner : outer) = middle;
    }
    return std::sqrt(inner * outer);
}

// The family's magnitude from its poles; a high-pass design's are the
// low-pass ones turned over, with as many zeros at the origin.
double family_db(const Poles& poles, bool lowpass, double cutoff_hz, double hz) {
    const double w = hz / cutoff_hz;
    double db = 0;
    for (Complex p : poles) {
        const Complex q = lowpass ? p : 1.0 / p;
        db += db_per_neper * std::log((lowpass ? std::abs(q) : w) / std::abs(Complex(0, w) - q));
    }
    return db;
}

// The family's own -3 dB point.
double family_f3db(const Design& d, double cutoff_hz) {
    const Poles poles = reference_poles(d.family, d.order);
    return half_power_point([&](double hz) { return family_db(poles, d.lowpass, cutoff_hz, hz); }, d.lowpass, cutoff_hz);
}

// The magnitude of the JSON's elements, each section its own circuit.
struct Built {
    std::vector<Poles> sections;
    bool lowpass;

    double db(double hz) const {
        const Complex s(0, 2 * std::numbers::pi * hz);
        double total = 0;
        for (const Poles& poles : sections) {
            Complex h = 1;
            // Unity gain at DC (low-pass) or far above (high-pass).
            for (Complex p : poles) h *= lowpass ? -p / (s - p) : s / (s - p);
            total += db_per_neper * std::log(std::abs(h));
        }
        return total;
    }
};

Built built_of(const Json& j, bool lowpass) {
    Built b{{}, lowpass};
    for (const Json& s : j["sections"]) {
        SectionCircuit c;
        c.lowpass = lowpass;
        c.order = s["order"];
        std::vector<std::pair<int, double>> parts;
        int series = 0;
        for (const auto& [name, value] : s["elements"].items()) {
            if ((name[0] == 'R') == lowpass) c.series[series++] = value;
            else parts.push_back({std::stoi(name.substr(1)), value});
        }
        std::sort(parts.begin(), parts.end());
        for (size_t i = 0; i < parts.size(); ++i) c.elements[i] = parts[i].second;
        b.sections.push_back(circuit_poles(c, 0));
    }
    return b;
}

Json json_of(const Arguments& arguments) {
    const Finished f = run_command(arguments);
    EXPECT_EQ(f.status, 0) << f.error;
    return Json::parse(f.output.empty() ? "{}" : f.output);
}

// "..., -3 dB at 2.114 kHz" at the end of the sections table's title.
// The title, its lines joined where it is wrapped: up to the blank line.
std::string title_of(const std::string& table) {
    return std::regex_replace(table.substr(0, table.find("\n\n")), std::regex(",\n"), ", ");
}

double title_f3db(const std::string& table) {
    std::smatch m;
    const std::string title = title_of(table);
    if (!std::regex_search(title, m, std::regex(", -3 dB at ([0-9.]+) (k|M)?Hz$"))) return 0;
    return std::stod(m[1]) * (m[2] == "k" ? 1e3 : m[2] == "M" ? 1e6 : 1);
}

TEST(Cutoff, TheMinus3dBPointIsTheFamilys) {
    std::map<std::pair<int, int>, double> low_f3db;  // by family and order
    for (const Design& d : designs_at("1k", 1000)) {
        const Json j = json_of(d.arguments({"--format=json"}));
        const double f3db = j["f3db_hz"];
        // The table realizes its poles within 0.2 %.
        EXPECT_NEAR(f3db / family_f3db(d, 1000), 1, 0.002) << d.name();
        EXPECT_EQ(j["table_cutoff_hz"], 1000.0) << d.name();
        if (d.family == 0) {
            // The cutoff itself, to the table's four or five digits.
            EXPECT_NEAR(f3db / 1000, 1, 2e-4) << d.name();
        }
        if (d.family >= 2) {
            EXPECT_GT(d.lowpass ? f3db / 1000 : 1000 / f3db, 1.001) << d.name();
        }
        // A high-pass design is the low-pass one turned over about the cutoff.
        const std::pair<int, int> row = {d.family, d.order};
        if (d.lowpass) {
            low_f3db[row] = f3db;
        } else {
            EXPECT_NEAR(f3db * low_f3db[row] / 1e6, 1, 1e-6) << d.name();
        }
        if (d.family == 1 && d.lowpass && (d.order == 4 || d.order == 10)) {
            EXPECT_NEAR(f3db, d.order == 4 ? 2113 : 3591, 2) << d.name();
        }
        // The title to four digits.
        const double told = title_f3db(run_command(d.arguments({"--format=sections"})).output);
        EXPECT_NEAR(told / f3db, 1, 5e-4) << d.name();
    }
}

TEST(Cutoff, At3dbTheElementValuesPutTheMinus3dBPointOnTheCutoff) {
    std::vector<Design> designs = designs_at("1k", 1000);
    // And the far ends of what the numbers hold.
    for (const auto& [cutoff, hz] : {std::pair<const char*, double>{"3T", 3e12}, {"1m", 1e-3}})
        for (int family : {1, 5})
            for (bool lowpass : {true, false}) designs.push_back({family, lowpass, 7, cutoff, hz});
    for (const Design& d : designs) {
        const Json j = json_of(d.arguments({"--cutoff-at=3db", "--format=json"}));
        EXPECT_EQ(j["cutoff_hz"], d.hz) << d.name();
        // Where the built elements are 3 dB down, worked out from them alone.
        const Built built = built_of(j, d.lowpass);
        const double f3db = half_power_point([&](double hz) { return built.db(hz); }, d.lowpass, d.hz);
        EXPECT_NEAR(f3db / d.hz, 1, 1e-4) << d.name();
        EXPECT_NEAR(j["f3db_hz"].get<double>() / d.hz, 1, 1e-4) << d.name();
        // The table scaled by the family's own -3 dB point: below the cutoff
        // for a low-pass design, above it for a high-pass one.
        const double table_hz = j["table_cutoff_hz"];
        EXPECT_NEAR(table_hz / (d.hz * d.hz / family_f3db(d, d.hz)), 1, 0.002) << d.name();
        if (d.family != 0) {
            EXPECT_GT(d.lowpass ? d.hz / table_hz : table_hz / d.hz, 1.001) << d.name();
        }
    }
}

// Every frequency told or swept is placed from the cutoff given.
TEST(Cutoff, At3dbTheSweepAndThePlotStandOnTheCutoffGiven) {
    const Design d{1, false, 6, "2.2k", 2200};
    const Arguments table = d.arguments({"--format=response"});
    const Arguments at_3db = d.arguments({"--cutoff-at=3dB", "--format=response"});
    const Finished f = run_command(at_3db);
    ASSERT_EQ(f.status, 0) << f.error;
    std::istringstream lines(f.output);
    std::string line;
    for (int i = 0; i <= 101 && std::getline(lines, line);) ++i;
    // Line 102 is the sweep's middle point: the cutoff, 3 dB down.
    double hz = 0, db = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf", &hz, &db), 2) << line;
    EXPECT_NEAR(hz / 2200, 1, 1e-7);
    EXPECT_NEAR(db, half_power_db, 1e-4);
    EXPECT_NE(f.output, run_command(table).output);

    const std::string plot = std::string(testing::TempDir()) + "quelvane-cutoff-" + std::to_string(getpid()) + ".svg";
    ASSERT_EQ(run_command(d.arguments({"--cutoff-at=3db", "--format=json", "--plot=" + plot})).status, 0);
    std::ifstream file(plot, std::ios::binary);
    const std::string svg{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::remove(plot.c_str());
    EXPECT_NE(svg.find(">cutoff 2.200 kHz</text>"), std::string::npos);
    EXPECT_NE(svg.find("Bessel high-pass, order 6, cutoff 2.200 kHz, capacitor 6.800 nF"), std::string::npos);
    // The axis from 22 Hz to 220 kHz: its 1 kHz line where that puts it.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, std::regex("<line x1=\"([0-9.]+)\"[^>]*data-hz=\"1000\"")));
    EXPECT_NEAR(std::stod(m[1]), 80 + 690 * std::log10(1000 / 22.0) / 4, 0.006);

    const std::string sections = run_command(d.arguments({"--cutoff-at=3db", "--format=sections"})).output;
    EXPECT_NEAR(title_f3db(sections), 2200, 0.5) << sections;
    EXPECT_TRUE(title_of(sections).starts_with("Bessel high-pass, order 6, cutoff 2.200 kHz, capacitor 6.800 nF")) << sections;
}

// The default is the table's cutoff, as without the option.
TEST(Cutoff, AtTheTableIsTheDefault) {
    const Design d{3, true, 7, "1.5k", 1500};
    for (const char* format : {"--format=drawing", "--format=sections", "--format=spice", "--format=json", "--format=response"}) {
        const Finished given = run_command(d.arguments({"--cutoff-at=table", format}));
        EXPECT_EQ(given.status, 0) << format;
        EXPECT_EQ(given.output, run_command(d.arguments({format})).output) << format;
    }
}

}  // namespace
