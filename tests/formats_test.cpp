// The sections, the netlist and the JSON of every design, against the
// mathematics: each section's figures against its family's poles, the GBW
// against the section's own circuit with a single-pole op-amp, and ngspice's
// simulation of the netlist against the family's response.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

struct Design {
    int family;  // as the table's p
    bool lowpass;
    int order;
    double cutoff_hz;

    Arguments arguments(const char* format) const {
        return {family_option(family), lowpass ? "--lowpass" : "--highpass", "-n", std::to_string(order), "-f",
                std::to_string(cutoff_hz), lowpass ? "-R" : "-C", lowpass ? "22k" : "4.7n", format};
    }
    std::string name() const {
        return "family " + std::to_string(family) + (lowpass ? " low" : " high") + "-pass order " + std::to_string(order);
    }
};

std::vector<Design> every_design() {
    std::vector<Design> designs;
    for (int family = 0; family < 6; ++family)
        for (bool lowpass : {true, false})
            for (int order = 2; order <= 10; ++order) designs.push_back({family, lowpass, order, 2500});
    return designs;
}

Json json_of(const Design& d, const char* series = nullptr) {
    Arguments a = d.arguments("--format=json");
    if (series != nullptr) a.push_back(series);
    const Finished f = run_command(a);
    EXPECT_EQ(f.status, 0) << d.name();
    return Json::parse(f.output);
}

// The family's poles as the sections should realize them, in rad/s: pairs by
// ascending Q, an odd order's real pole first.
struct Expected {
    double pole = 0, w0, q;
};

std::vector<Expected> expected_sections(const Design& d) {
    const double wc = 2 * std::numbers::pi * d.cutoff_hz;
    // A high-pass design's poles are the low-pass ones turned over: s -> wc^2 / s.
    const auto scaled = [&](double magnitude) { return d.lowpass ? magnitude * wc : wc / magnitude; };
    std::vector<Complex> pairs;
    double real = 0;
    for (Complex p : reference_poles(d.family, d.order)) {
        if (std::abs(p.imag()) < 1e-9) real = std::abs(p);
        else if (p.imag() > 0) pairs.push_back(p);
    }
    const auto q = [](Complex p) { return std::abs(p) / (-2 * p.real()); };
    std::sort(pairs.begin(), pairs.end(), [&](Complex a, Complex b) { return q(a) < q(b); });
    std::vector<Expected> sections;
    for (size_t i = 0; i < pairs.size(); ++i)
        sections.push_back({i == 0 && d.order % 2 == 1 ? scaled(real) : 0, scaled(std::abs(pairs[i])), q(pairs[i])});
    return sections;
}

TEST(Sections, EveryFigureIsAPoleOfItsFamily) {
    for (const Design& d : every_design()) {
        const Json j = json_of(d);
        const std::vector<Expected> expected = expected_sections(d);
        ASSERT_EQ(j["sections"].size(), expected.size()) << d.name();
        for (size_t i = 0; i < expected.size(); ++i) {
            const Json& s = j["sections"][i];
            const double two_pi = 2 * std::numbers::pi;
            // The table realizes its poles within 0.2 %.
            EXPECT_NEAR(s["f0_hz"].get<double>() * two_pi / expected[i].w0, 1, 0.002) << d.name() << ", section " << i + 1;
            EXPECT_NEAR(s["q"].get<double>() / expected[i].q, 1, 0.004) << d.name() << ", section " << i + 1;
            EXPECT_EQ(s["order"], i == 0 && d.order % 2 == 1 ? 3 : 2) << d.name();
            if (expected[i].pole > 0) {
                EXPECT_NEAR(s["pole_hz"].get<double>() * two_pi / expected[i].pole, 1, 0.002) << d.name();
            } else {
                EXPECT_FALSE(s.contains("pole_hz")) << d.name();
            }
        }
    }
}

SectionCircuit circuit_of(const Json& section, bool lowpass) {
    SectionCircuit c;
    c.lowpass = lowpass;
    c.order = section["order"];
    std::vector<std::pair<int, double>> series, parts;  // by reference number
    for (const auto& [name, value] : section["elements"].items())
        ((name[0] == 'R') == lowpass ? series : parts).push_back({std::stoi(name.substr(1)), value});
    std::sort(series.begin(), series.end());
    std::sort(parts.begin(), parts.end());
    for (size_t i = 0; i < series.size(); ++i) c.series[i] = series[i].second;
    for (size_t i = 0; i < parts.size(); ++i) c.elements[i] = parts[i].second;
    return c;
}

bool within(const Figures& f, const Figures& ideal, int order) {
    const auto near = [](double a, double b) { return std::abs(a / b - 1) <= 0.01; };
    return near(f.f0_hz, ideal.f0_hz) && near(f.q, ideal.q) && (order == 2 || near(f.pole_hz, ideal.pole_hz));
}

TEST(Sections, TheGbwIsTheLeastThatKeepsEveryFigureWithinOnePercent) {
    // With the computed values, and with standard ones, which can leave a
    // section with two equal real poles (equal elements: a Q of 1/2).
    int double_poles = 0;
    for (const char* series : {static_cast<const char*>(nullptr), "--series=E24", "--series=E12", "--series=E6"})
    for (const Design& d : every_design()) {
        const Json j = json_of(d, series);
        for (const Json& s : j["sections"]) {
            const SectionCircuit c = circuit_of(s, d.lowpass);
            const double gbw = s["gbw_hz"];
            // The circuit with an ideal op-amp agrees with the figures given.
            const double reference = s.contains("ideal_pole_hz") ? s["ideal_pole_hz"].get<double>() : 0;
            const Figures ideal = figures_from(circuit_poles(c, 0), c.order, reference);
            const std::string what = d.name() + (series != nullptr ? std::string(" ") + series : "");
            EXPECT_NEAR(ideal.f0_hz / s["f0_hz"].get<double>(), 1, 1e-5) << what;
            EXPECT_NEAR(ideal.q / s["q"].get<double>(), 1, 1e-5) << what;
            if (series != nullptr && std::abs(ideal.q - 0.5) < 1e-9) ++double_poles;
            // With the op-amp, the poles of three real ones are told apart by the
            // section's own real pole with an ideal one.
            const auto at = [&](double g) { return figures_from(circuit_poles(c, g), c.order, ideal.pole_hz); };
            EXPECT_TRUE(within(at(gbw * 1.001), ideal, c.order)) << what;
            EXPECT_FALSE(within(at(gbw * 0.999), ideal, c.order)) << what;
        }
    }
    // The case that once went wrong is among them.
    EXPECT_GT(double_poles, 0);
}

// A SPICE number: digits and a suffix (meg for mega, m for milli).
double spice_value(const std::string& text) {
    size_t used = 0;
    const double value = std::stod(text, &used);
    std::string suffix = text.substr(used);
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (suffix.starts_with("meg")) return value * 1e6;
    if (suffix.empty()) return value;
    switch (suffix[0]) {
        case 'f': return value * 1e-15;
        case 'p': return value * 1e-12;
        case 'n': return value * 1e-9;
        case 'u': return value * 1e-6;
        case 'm': return value * 1e-3;
        case 'k': return value * 1e3;
        case 'g': return value * 1e9;
        case 't': return value * 1e12;
    }
    return value;
}

// The numbers of the sections table: values with their prefix, and Q.
std::vector<double> numbers_in(const std::string& line) {
    static const std::regex number(R"(([0-9]+\.[0-9]+) ?([pnµmkMG]?)(F|Ω|Hz)?)");
    std::vector<double> numbers;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator(); ++it) {
        const std::string prefix = (*it)[2];
        const double scale = prefix == "p" ? 1e-12 : prefix == "n" ? 1e-9 : prefix == "µ" ? 1e-6 : prefix == "m" ? 1e-3
                             : prefix == "k" ? 1e3 : prefix == "M" ? 1e6 : prefix == "G" ? 1e9 : 1;
        numbers.push_back(std::stod((*it)[1]) * scale);
    }
    return numbers;
}

// A value as the drawing or the bill of materials writes it: digits and a
// prefix letter (K or k kilo, u micro), no unit.
double marked_value(const std::string& text) {
    size_t used = 0;
    const double value = std::stod(text, &used);
    const char letter = used < text.size() ? text[used] : ' ';
    switch (letter) {
        case 'p': return value * 1e-12;
        case 'n': return value * 1e-9;
        case 'u': return value * 1e-6;
        case 'm': return value * 1e-3;
        case 'k':
        case 'K': return value * 1e3;
        case 'M': return value * 1e6;
    }
    return value;
}

// Chosen parts differ from each other, series parts too: every writer
// shows each part with its own value, as the JSON has it.
TEST(Formats, ChosenPartsReachEveryWriter) {
    const std::vector<std::vector<std::string>> designs = {
        {"--chebyshev=1", "--lowpass", "-n", "9", "-f", "1k", "-R", "10k", "--capacitors=E12", "--resistors=E96"},
        {"--chebyshev=2", "--highpass", "-n", "8", "-f", "2.2k", "-C", "4n7", "--capacitors=E12", "--resistors=E24"},
    };
    for (const std::vector<std::string>& base : designs) {
        const auto as = [&](const char* format) {
            std::vector<std::string> a = base;
            if (format != nullptr) a.push_back(format);
            const Finished f = run_command(a, {"LC_ALL=C.UTF-8", "QUELVANE_AMBIWIDTH=2"});
            EXPECT_EQ(f.status, 0) << described(f);
            return f.output;
        };
        const Json j = Json::parse(as("--format=json"));
        EXPECT_FALSE(j["capacitor_series"].is_null());
        EXPECT_FALSE(j["resistor_series"].is_null());
        EXPECT_TRUE(j["series"].is_null());
        std::map<std::string, double> values;
        std::vector<std::vector<double>> series;  // each section's, along the path
        for (const Json& s : j["sections"]) {
            series.emplace_back();
            for (const auto& [name, value] : s["elements"].items()) {
                values[name] = value.get<double>();
                if (s["roles"][name] == "series") series.back().push_back(value.get<double>());
            }
        }
        // The series parts are not all one value.
        EXPECT_NE(series[0][0], series[0][1]) << base[0];
        const std::string netlist = as("--format=spice");
        for (const auto& [name, value] : values) {
            std::smatch m;
            ASSERT_TRUE(std::regex_search(netlist, m, std::regex("\\n" + name + " \\S+ \\S+ (\\S+)\\n"))) << name;
            EXPECT_EQ(static_cast<float>(spice_value(m[1])), static_cast<float>(value)) << name;
        }
        // The bill of materials: every part once, at its value.
        std::istringstream bom(as("--format=bom"));
        std::string line;
        std::getline(bom, line);
        std::map<std::string, int> listed;
        while (std::getline(bom, line) && !line.starts_with("U1")) {
            std::istringstream cells(line);
            std::string references, kind, value;
            std::getline(cells, references, ',');
            std::getline(cells, kind, ',');
            std::getline(cells, value, ',');
            std::istringstream names(references);
            for (std::string name; names >> name;) {
                ++listed[name];
                EXPECT_NEAR(marked_value(value) / values[name], 1, 1e-6) << name << ": " << line;
            }
        }
        EXPECT_EQ(listed.size(), values.size());
        for (const auto& [name, count] : listed) EXPECT_EQ(count, 1) << name;
        // The drawing: the signal path's series parts, then each later
        // section's pair in the table.
        std::istringstream drawing(as(nullptr));
        std::vector<std::string> rows;
        while (std::getline(drawing, line)) rows.push_back(line);
        ASSERT_GT(rows.size(), 4u);
        const std::regex value(R"(([0-9]+\.[0-9]{2})([pnumKMGT]?))");
        std::vector<double> path;
        for (auto it = std::sregex_iterator(rows[2].begin(), rows[2].end(), value); it != std::sregex_iterator(); ++it)
            path.push_back(marked_value((*it)[0]));
        std::vector<double> expected = series[0];
        expected.insert(expected.end(), series[1].begin(), series[1].end());
        ASSERT_EQ(path.size(), expected.size()) << rows[2];
        for (size_t i = 0; i < path.size(); ++i) EXPECT_NEAR(path[i] / expected[i], 1, 5e-3) << rows[2];
        size_t section = 2;
        for (const std::string& row : rows) {
            if (row.find("n=") == std::string::npos) continue;
            std::vector<double> numbers;
            for (auto it = std::sregex_iterator(row.begin(), row.end(), value); it != std::sregex_iterator(); ++it)
                numbers.push_back(marked_value((*it)[0]));
            ASSERT_EQ(numbers.size(), 4u) << row;
            ASSERT_LT(section, series.size());
            EXPECT_NEAR(numbers[2] / series[section][0], 1, 5e-3) << row;
            EXPECT_NEAR(numbers[3] / series[section][1], 1, 5e-3) << row;
            ++section;
        }
        EXPECT_EQ(section, series.size()) << base[0];
    }
}

TEST(Formats, TheJsonIsTheSectionsTableAndTheNetlist) {
    for (const Design& d : {Design{3, true, 7, 1500}, Design{1, false, 6, 330}, Design{5, false, 9, 12e3}, Design{0, true, 2, 1e3}}) {
        const Json j = json_of(d);
        EXPECT_EQ(j["family"], d.family == 0 ? "butterworth" : d.family == 1 ? "bessel" : "chebyshev");
        EXPECT_EQ(j["kind"], d.lowpass ? "lowpass" : "highpass");
        EXPECT_EQ(j["order"], d.order);
        EXPECT_EQ(j["cutoff_hz"], d.cutoff_hz);
        if (d.family >= 2) {
            EXPECT_EQ(j["ripple_db"], ripple_of(d.family));
        } else {
            EXPECT_TRUE(j["ripple_db"].is_null());
        }
        EXPECT_EQ(j[d.lowpass ? "resistor_ohm" : "capacitor_f"].get<float>(), d.lowpass ? 22e3f : 4.7e-9f);
        // The table: every section's parts and figures, in the JSON's order.
        std::istringstream table(run_command(d.arguments("--format=sections"), {"LC_ALL=C.UTF-8", "QUELVANE_AMBIWIDTH=2"}).output);
        std::vector<std::vector<double>> rows;
        std::string line;
        // The title (wrapped at 80 columns), a blank line, the heading.
        while (std::getline(table, line) && !line.starts_with("Section")) {
        }
        // Up to the lines that sum up the whole filter, which start with a word.
        while (std::getline(table, line) && (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0]))))
            if (!line.empty()) rows.push_back(numbers_in(line));
        size_t row = 0;
        const std::string netlist = run_command(d.arguments("--format=spice")).output;
        for (const Json& s : j["sections"]) {
            std::vector<double> figures;
            if (s.contains("pole_hz")) figures.push_back(s["pole_hz"]);
            figures.insert(figures.end(), {s["f0_hz"].get<double>(), s["q"].get<double>(), s["gbw_hz"].get<double>()});
            size_t figure = 0;
            for (const auto& [name, value] : s["elements"].items()) {
                ASSERT_LT(row, rows.size()) << d.name();
                const std::vector<double>& numbers = rows[row++];
                ASSERT_FALSE(numbers.empty()) << d.name() << ", " << name;
                EXPECT_NEAR(numbers[0] / value.get<double>(), 1, 5e-4) << d.name() << ", " << name;
                if (figure < figures.size()) {
                    ASSERT_EQ(numbers.size(), 2u) << d.name() << ", " << name;
                    EXPECT_NEAR(numbers[1] / figures[figure], 1, 5e-4) << d.name() << ", figure " << figure;
                    ++figure;
                }
                // The netlist has the same element, between some nodes, with the same value.
                const std::regex element("\\n" + name + " \\S+ \\S+ (\\S+)\\n");
                std::smatch m;
                ASSERT_TRUE(std::regex_search(netlist, m, element)) << d.name() << ", " << name;
                EXPECT_EQ(static_cast<float>(spice_value(m[1])), value.get<float>()) << d.name() << ", " << name;
            }
        }
        EXPECT_EQ(row, rows.size()) << d.name();
    }
}

// Each element's place as the netlist wires it: to ground a shunt element,
// to its own section's op-amp output a feedback element, and otherwise a
// series one, from junction to junction along the signal's way.
std::map<std::string, std::string> places_in(const std::string& netlist) {
    std::map<std::string, std::string> places;
    std::istringstream lines(netlist);
    std::string line;
    std::vector<std::vector<std::string>> section;  // its elements' name and nodes
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        if (w.size() == 4 && (w[0][0] == 'R' || w[0][0] == 'C') && w[0] != "Rdc" && w[0] != "Cint") {
            section.push_back(w);
        } else if (w.size() == 5 && w[0].starts_with("XU") && w[4] == "opamp") {
            const std::string& output = w[3];
            for (const auto& e : section)
                places[e[0]] = e[1] == "0" || e[2] == "0" ? "shunt" : e[1] == output || e[2] == output ? "feedback" : "series";
            section.clear();
        }
    }
    return places;
}

TEST(Formats, TheJsonRolesAreWhereTheNetlistPlacesEachElement) {
    for (const char* series : {static_cast<const char*>(nullptr), "--series=E12"})
        for (const Design& d : every_design()) {
            const Json j = json_of(d, series);
            Arguments spice = d.arguments("--format=spice");
            if (series != nullptr) spice.push_back(series);
            const std::map<std::string, std::string> places = places_in(run_command(spice).output);
            size_t named = 0;
            for (const Json& s : j["sections"]) {
                ASSERT_TRUE(s.contains("roles")) << d.name();
                // The roles follow every other key but the sensitivities, and
                // name the elements in their order.
                EXPECT_EQ(std::prev(s.end(), 2).key(), "roles") << d.name();
                std::vector<std::string> elements, roles;
                for (const auto& [name, value] : s["elements"].items()) elements.push_back(name);
                for (const auto& [name, role] : s["roles"].items()) {
                    roles.push_back(name);
                    ASSERT_TRUE(places.contains(name)) << d.name() << ", " << name;
                    EXPECT_EQ(role, places.at(name)) << d.name() << ", " << name;
                }
                EXPECT_EQ(roles, elements) << d.name();
                named += roles.size();
            }
            EXPECT_EQ(named, places.size()) << d.name();
            EXPECT_EQ(named, static_cast<size_t>(d.order) * 2) << d.name();
        }
}

}  // namespace

namespace {

// E24 as IEC 60063 lists it, in tenths.
constexpr int e24[] = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30, 33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};

// The E24 value nearest to value on a logarithmic scale, found by trying them all.
double nearest_e24(double value) {
    double best = 0;
    for (int decade = -15; decade <= 12; ++decade)
        for (int v : e24) {
            const double candidate = v * std::pow(10.0, decade - 1);
            if (best == 0 || std::abs(std::log(candidate / value)) < std::abs(std::log(best / value))) best = candidate;
        }
    return best;
}

TEST(Formats, WithASeriesTheJsonHasBothDesigns) {
    for (const Design& d : {Design{4, true, 5, 10e3}, Design{1, false, 6, 330}, Design{5, true, 10, 1e3}}) {
        Arguments plain = d.arguments("--format=json"), rounded = plain;
        rounded.push_back("--series=E24");
        const Json ideal = Json::parse(run_command(plain).output);
        const Json built = Json::parse(run_command(rounded).output);
        EXPECT_TRUE(ideal["series"].is_null());
        EXPECT_EQ(built["series"], "E24");
        ASSERT_EQ(built["sections"].size(), ideal["sections"].size());
        for (size_t i = 0; i < ideal["sections"].size(); ++i) {
            const Json &b = built["sections"][i], &s = ideal["sections"][i];
            EXPECT_EQ(b["ideal_elements"], s["elements"]) << d.name();
            EXPECT_EQ(b["ideal_f0_hz"], s["f0_hz"]) << d.name();
            EXPECT_EQ(b["ideal_q"], s["q"]) << d.name();
            if (s.contains("pole_hz")) {
                EXPECT_EQ(b["ideal_pole_hz"], s["pole_hz"]) << d.name();
            }
            for (const auto& [name, value] : b["elements"].items()) {
                const double exact = s["elements"][name];
                const bool series = (name[0] == 'R') == d.lowpass;
                // The equal element as given; every other the nearest E24 value.
                const double expected = series ? exact : nearest_e24(exact);
                EXPECT_NEAR(value.get<double>() / expected, 1, 1e-6) << d.name() << ", " << name;
            }
            EXPECT_NE(b["f0_hz"], s["f0_hz"]) << d.name();
        }
    }
}

}  // namespace
