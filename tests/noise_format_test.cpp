// The noise figures as the program writes them, against ngspice's .noise
// of the program's own netlist: the density at every point of the
// response, the rms over the band, and each resistor's share.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "csv.h"
#include "ngspice.h"
#include "poles.h"
#include "process.h"

namespace {

using namespace test;
using Json = nlohmann::ordered_json;

struct Case {
    Arguments arguments;
    std::string name() const {
        std::string n;
        for (const std::string& a : arguments) n += a + " ";
        return n;
    }
    Arguments with(const char* format) const {
        Arguments a = arguments;
        a.push_back(format);
        return a;
    }
};

const Case cases[] = {
    {{"--chebyshev=1", "--lowpass", "-n", "8", "-f", "10k", "-R", "10k", "--noise"}},
    {{"--butterworth", "--highpass", "-n", "5", "-f", "1k", "-C", "10n", "--opamp-noise=4n", "--opamp-current-noise=1p",
      "--temperature=70"}},
    {{"--bessel", "--lowpass", "-n", "6", "-f", "2.2k", "-R", "33k", "--opamp-noise=10n", "--opamp-gbw=1M",
      "--opamp-output-resistance=100", "--opamp-input-capacitance=5p"}},
    {{"--chebyshev=2", "--highpass", "-n", "7", "-f", "500", "-C", "4n7", "--opamp-current-noise=2p", "--opamp-gbw=200k",
      "--opamp-gain=90", "--temperature=-20"}},
};

std::string number(double value) {
    std::ostringstream s;
    s.precision(17);
    s << value;
    return s.str();
}

TEST(NoiseFormats, TheDensityIsNgspicesAtEveryPointOfTheResponse) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    for (const Case& c : cases) {
        const Finished csv = run_command(c.with("--format=response"));
        ASSERT_EQ(csv.status, 0) << c.name() << described(csv);
        const std::vector<std::vector<double>> program = csv_rows(csv.output);
        const std::string netlist = run_command(c.with("--format=spice")).output;
        const std::string control = "noise v(out) V1 dec 50 " + number(program.front()[0]) + " " +
                                    number(program.back()[0]) + " 1\nsetplot noise1\nwrdata @DATA@ onoise_spectrum";
        const auto spice = simulate_table(with_control(netlist, control));
        ASSERT_EQ(spice.size(), program.size()) << c.name();
        for (std::size_t i = 0; i < spice.size(); ++i) {
            EXPECT_NEAR(spice[i][0] / program[i][0], 1, 1e-6) << c.name();
            EXPECT_NEAR(program[i].back() / spice[i][1], 1, 0.01) << c.name() << " at " << program[i][0] << " Hz";
        }
    }
}

// The integral at 2,000 points a decade, where ngspice's own is fine
// enough; its per-device figures are rms volts.
TEST(NoiseFormats, TheRmsAndEachResistorsShareAreNgspices) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    for (const Case& c : cases) {
        const Finished f = run_command(c.with("--format=json"));
        ASSERT_EQ(f.status, 0) << c.name() << described(f);
        const Json j = Json::parse(f.output);
        const Json& noise = j["noise"];
        const double low = noise["band_hz"][0], high = noise["band_hz"][1];
        std::vector<std::string> resistors;
        for (const auto& [name, share] : noise["shares"].items())
            if (name[0] == 'R') resistors.push_back(name);
        std::string vectors = "onoise_total";
        for (const std::string& r : resistors) {
            std::string lower = r;
            lower[0] = 'r';
            vectors += " onoise_total_" + lower;
        }
        const std::string netlist = run_command(c.with("--format=spice")).output;
        const std::string control = "noise v(out) V1 dec 2000 " + number(low) + " " + number(high) +
                                    " 1\nsetplot noise2\nwrdata @DATA@ " + vectors;
        const auto spice = simulate_table(with_control(netlist, control));
        ASSERT_EQ(spice.size(), 1u) << c.name();
        ASSERT_EQ(spice[0].size(), 2 + resistors.size()) << c.name();
        const double rms = noise["output_rms_v"], total = spice[0][1];
        EXPECT_NEAR(rms / total, 1, 0.01) << c.name();
        EXPECT_NEAR(noise["output_rms_dbv"].get<double>(), 20 * std::log10(rms), 1e-9) << c.name();
        double sum = 0;
        for (const auto& [name, share] : noise["shares"].items()) sum += share.get<double>();
        EXPECT_NEAR(sum, 1, 1e-9) << c.name();
        for (std::size_t i = 0; i < resistors.size(); ++i) {
            const double share = noise["shares"][resistors[i]], device = spice[0][2 + i];
            EXPECT_NEAR(share, device * device / (total * total), 0.01 * share + 1e-9) << c.name() << " " << resistors[i];
        }
    }
}

// A resistor's noise at 25 °C, through a filter's pass band: 10 kΩ is
// 12.83 nV per root hertz, and a first section passes it at about one.
// The netlist with its noise runs as it stands in batch mode, as a user
// runs it: both analyses, nothing refused, the rms over the band printed.
TEST(NoiseFormats, TheNetlistRunsInBatchModeAsItStands) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    for (const Case& c : cases) {
        const Batch b = run_batch(run_command(c.with("--format=spice")).output);
        EXPECT_EQ(b.status, 0) << c.name() << b.output;
        EXPECT_EQ(b.output.find("Error"), std::string::npos) << c.name() << b.output;
        EXPECT_NE(b.output.find("onoise_total"), std::string::npos) << c.name();
        EXPECT_NE(b.output.find("vdb(out)"), std::string::npos) << c.name();
    }
}

TEST(NoiseFormats, TheDefaultsAreTwentyFiveDegreesAndTheResistorsAlone) {
    const Json j = Json::parse(run_command({"--butterworth", "--lowpass", "-n", "2", "-f", "10k", "-R", "10k", "--noise",
                                            "--format=json"})
                                   .output);
    EXPECT_EQ(j["noise"]["temperature_c"], 25.0);
    EXPECT_EQ(j["noise"]["band_hz"][0], 100.0);
    EXPECT_EQ(j["noise"]["band_hz"][1], 1e6);
    EXPECT_EQ(j["noise"]["shares"].size(), 2u);
    const std::vector<std::vector<double>> rows =
        csv_rows(run_command({"--butterworth", "--lowpass", "-n", "2", "-f", "10k", "-R", "10k", "--noise", "--format=response"})
                    .output);
    // Two resistors' noise at DC, each 12.83 nV: 18.14 nV together.
    EXPECT_NEAR(rows.front().back(), std::sqrt(2.0) * 12.83e-9, 0.01e-9);
    // Without a noise option there is no noise figure.
    const Json quiet = Json::parse(run_command({"--butterworth", "--lowpass", "-n", "2", "-f", "10k", "-R", "10k", "--format=json"}).output);
    EXPECT_FALSE(quiet.contains("noise"));
}

}  // namespace

namespace {

// Each section's greatest gain from the input, where an op-amp's output
// swings: ngspice's own peak of that output over the response's range, and
// ngspice's gain at the frequency the program names is that peak.
TEST(Headroom, EverySectionsPeakIsNgspicesAtItsOutput) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    const Case designs[] = {
        {{"--chebyshev=1", "--lowpass", "-n", "8", "-f", "10k", "-R", "10k", "--opamp-swing=10"}},
        {{"--chebyshev=2", "--highpass", "-n", "7", "-f", "1k", "-C", "10n", "--capacitors=E12", "--resistors=E96",
          "--opamp-swing=12"}},
        {{"--butterworth", "--lowpass", "-n", "6", "-f", "5k", "-R", "4k7", "--opamp-gbw=500k", "--opamp-output-resistance=100",
          "--opamp-swing=5"}},
    };
    for (const Case& c : designs) {
        const Finished f = run_command(c.with("--format=json"));
        ASSERT_EQ(f.status, 0) << c.name() << described(f);
        const Json j = Json::parse(f.output);
        const std::string netlist = run_command(c.with("--format=spice")).output;
        const std::vector<std::vector<double>> rows = csv_rows(run_command(c.with("--format=response")).output);
        const double low = rows.front()[0], high = rows.back()[0];
        const std::size_t count = j["sections"].size();
        double most = -1e300;
        for (std::size_t s = 0; s < count; ++s) {
            std::string node = "out";
            if (s + 1 < count) node = std::string("s").append(std::to_string(s + 1)).append("o");
            const auto fine = simulate_table(with_control(
                netlist, "ac dec 4000 " + number(low) + " " + number(high) + "\nwrdata @DATA@ vdb(" + node + ")"));
            double spice_peak = -1e300;
            for (const auto& row : fine) spice_peak = std::max(spice_peak, row[1]);
            const Json& section = j["sections"][s];
            const double peak = section["peak_gain_db"], at = section["peak_gain_hz"];
            EXPECT_NEAR(peak, spice_peak, 0.01) << c.name() << " section " << s + 1;
            const auto there = simulate_table(
                with_control(netlist, "ac lin 1 " + number(at) + " " + number(at) + "\nwrdata @DATA@ vdb(" + node + ")"));
            ASSERT_EQ(there.size(), 1u);
            EXPECT_GE(there[0][1], std::max(spice_peak, peak) - 0.0002 - 1e-6) << c.name() << " section " << s + 1 << " at " << at;
            most = std::max(most, peak);
        }
        // The largest input is the op-amps' swing over the most gain.
        const double swing = std::stod(c.arguments.back().substr(std::string("--opamp-swing=").size()));
        EXPECT_NEAR(j["max_input_v"].get<double>(), swing / std::pow(10.0, most / 20), 1e-9 * swing) << c.name();
    }
}

}  // namespace
