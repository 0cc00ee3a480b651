// Figures are the same bits on every platform: the build under test (the
// Windows one under Wine, when QUELVANE_TEST_PROGRAM names it) writes the
// native build's bytes in every format of numbers, random builds included.
// Without another build, the native program is checked against itself on
// another number of threads, which must not change a bit either.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"

namespace {

using namespace test;

struct Design {
    const char* name;
    Arguments arguments;
    Arguments trials;  // options of the random builds beyond their count and seed
};

// Every family and kind, orders 2 to 10, and each way of choosing parts or
// the order, so that every computation the figures go through is taken.
const Design designs[] = {
    {"ButterworthLowpass2", {"--butterworth", "--lowpass", "-n", "2", "-f", "1k", "-R", "10k"}, {}},
    {"ButterworthHighpass3E24", {"--butterworth", "--highpass", "-n", "3", "-f", "1k", "-C", "10n", "--series=E24"}, {}},
    {"ButterworthLowpass10At3dB",
     {"--butterworth", "--lowpass", "-n", "10", "-f", "10k", "-R", "4k7", "--cutoff-at=3db"},
     {"--distribution=normal"}},
    {"ButterworthHighpass7Chosen",
     {"--butterworth", "--highpass", "-n", "7", "-f", "250", "-C", "22n", "--capacitors=E12", "--resistors=E96"},
     {"--passband-tolerance=0.5"}},
    {"ButterworthLowpassStopbandAt3dB",
     {"--butterworth", "--lowpass", "-f", "5k", "-R", "1k", "--stopband=20k:50", "--cutoff-at=3db"},
     {}},
    {"ButterworthHighpass4FromPoles", {"--butterworth", "--highpass", "-n", "4", "-f", "1M", "-C", "100p", "--from-poles"},
     {"--capacitor-tolerance=10"}},
    {"BesselLowpass4At3dB", {"--bessel", "--lowpass", "-n", "4", "-f", "3.3k", "-R", "22k", "--cutoff-at=3db"}, {}},
    {"BesselHighpass9", {"--bessel", "--highpass", "-n", "9", "-f", "100", "-C", "47n"}, {"--distribution=normal"}},
    {"BesselLowpass5Chosen",
     {"--bessel", "--lowpass", "-n", "5", "-f", "1k", "-R", "10k", "--capacitors=E12", "--resistors=E96"},
     {"--resistor-tolerance=0.1", "--capacitor-tolerance=1"}},
    {"BesselHighpass6E12At3dB",
     {"--bessel", "--highpass", "-n", "6", "-f", "20k", "-C", "1n", "--series=E12", "--cutoff-at=3db"},
     {}},
    {"BesselLowpass8At1Hz", {"--bessel", "--lowpass", "-n", "8", "-f", "1", "-R", "1M"}, {}},
    {"Chebyshev025Lowpass3", {"--chebyshev=0.25", "--lowpass", "-n", "3", "-f", "2k", "-R", "10k"}, {}},
    {"Chebyshev025Highpass8E48",
     {"--chebyshev=0.25", "--highpass", "-n", "8", "-f", "500", "-C", "10n", "--series=E48"},
     {"--passband-tolerance=1"}},
    {"Chebyshev05LowpassStopbandChosen",
     {"--chebyshev=0.5", "--lowpass", "-f", "1k", "-R", "10k", "--stopband=3k:40", "--capacitors=E12",
      "--resistors=E96"},
     {"--passband-tolerance=0.5"}},
    {"Chebyshev05Highpass5At3dB",
     {"--chebyshev=0.5", "--highpass", "-n", "5", "-f", "1.5k", "-C", "4n7", "--cutoff-at=3db"},
     {"--distribution=normal"}},
    {"Chebyshev1Lowpass6E192", {"--chebyshev=1", "--lowpass", "-n", "6", "-f", "10k", "-R", "10k", "--series=E192"}, {}},
    {"Chebyshev1HighpassStopband", {"--chebyshev=1", "--highpass", "-f", "1k", "-C", "10n", "--stopband=250:60"}, {}},
    {"Chebyshev1Lowpass2Capacitors",
     {"--chebyshev=1", "--lowpass", "-n", "2", "-f", "100k", "-R", "1k", "--capacitors=E24"},
     {}},
    {"Chebyshev2Lowpass9Resistors",
     {"--chebyshev=2", "--lowpass", "-n", "9", "-f", "330", "-R", "100k", "--resistors=E24"},
     {"--resistor-tolerance=5"}},
    {"Chebyshev2Highpass10E6At3dB",
     {"--chebyshev=2", "--highpass", "-n", "10", "-f", "5k", "-C", "2n2", "--cutoff-at=3db", "--series=E6"},
     {}},
    // A real op-amp in every figure, its parts compensated, its noise; the
    // pass band's order, any ripple and order 20 from the poles.
    {"Chebyshev1Lowpass8Compensated",
     {"--chebyshev=1", "--lowpass", "-n", "8", "-f", "10k", "-R", "10k", "--opamp-gbw=14M", "--opamp-output-resistance=100",
      "--opamp-input-capacitance=5p", "--compensate"},
     {}},
    {"BesselLowpass6CompensatedChosen",
     {"--bessel", "--lowpass", "-n", "6", "-f", "2k", "-R", "10k", "--opamp-gbw=2M", "--compensate", "--capacitors=E12",
      "--resistors=E96"},
     {}},
    {"ButterworthHighpass4OpAmpNoise",
     {"--butterworth", "--highpass", "-n", "4", "-f", "1k", "-C", "10n", "--opamp-gbw=1M", "--opamp-gain=90",
      "--opamp-noise=4n", "--opamp-current-noise=1p", "--opamp-swing=10", "--temperature=40"},
     {}},
    {"Chebyshev01LowpassPassband", {"--chebyshev=0.1", "--lowpass", "-R", "10k", "--passband=20k:0.1", "--stopband=28k:60"}, {}},
    {"Chebyshev3Lowpass20", {"--chebyshev=3", "--lowpass", "-n", "20", "-f", "1k", "-R", "10k"}, {}},
};

constexpr const char* formats[] = {"json", "response", "spice", "bom", "sections", "step"};
constexpr const char* formats_with_trials[] = {"sections", "json", "response"};

// Few builds: under Wine every start costs a quarter of a second, and the
// count changes no computation but the number of them.
const Arguments trials = {"--trials=60", "--seed=20250607"};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Where two outputs part: the first line that differs, both versions of it,
// and how many lines differ in all.
std::string difference(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> want = lines_of(expected), got = lines_of(actual);
    const size_t common = std::min(want.size(), got.size());
    size_t first = common, differing = std::max(want.size(), got.size()) - common;
    for (size_t i = 0; i < common; ++i) {
        if (want[i] == got[i]) continue;
        first = std::min(first, i);
        ++differing;
    }
    const auto line = [](const std::vector<std::string>& lines, size_t i) {
        return i < lines.size() ? lines[i] : std::string("(no such line)");
    };
    return std::to_string(differing) + " of " + std::to_string(want.size()) + " lines differ; line " +
           std::to_string(first + 1) + ":\n  native: " + line(want, first) + "\n  other:  " + line(got, first);
}

class SameBytes : public testing::TestWithParam<Design> {};

void PrintTo(const Design& d, std::ostream* out) { *out << d.name; }

INSTANTIATE_TEST_SUITE_P(Designs, SameBytes, testing::ValuesIn(designs),
                         [](const testing::TestParamInfo<Design>& info) { return info.param.name; });

// The native build on one thread against the build under test: on as many
// when it is another build, so that only the platform differs; on four when
// it is the same one.
void expect_same_bytes(const Arguments& arguments, bool threaded) {
    Arguments native = arguments, other = arguments;
    if (threaded) {
        native.push_back("--threads=1");
        other.push_back(testing_another_build() ? "--threads=1" : "--threads=4");
    }
    std::string shown;
    for (const std::string& a : other) shown += " " + a;
    const Finished expected = run_command(Build::native, native);
    ASSERT_EQ(expected.status, 0) << shown << ": " << described(expected);
    ASSERT_FALSE(expected.output.empty()) << shown;
    const Finished actual = run_command(Build::under_test, other);
    EXPECT_EQ(actual.status, 0) << shown << ": " << described(actual);
    EXPECT_EQ(actual.error, expected.error) << shown;
    EXPECT_TRUE(actual.output == expected.output) << shown << "\n" << difference(expected.output, actual.output);
}

TEST_P(SameBytes, InEveryFormat) {
    for (const char* format : formats) {
        Arguments a = GetParam().arguments;
        a.push_back(std::string("--format=") + format);
        expect_same_bytes(a, false);
    }
}

TEST_P(SameBytes, WithRandomBuilds) {
    for (const char* format : formats_with_trials) {
        Arguments a = GetParam().arguments;
        a.insert(a.end(), trials.begin(), trials.end());
        a.insert(a.end(), GetParam().trials.begin(), GetParam().trials.end());
        a.push_back(std::string("--format=") + format);
        expect_same_bytes(a, true);
    }
}

}  // namespace
