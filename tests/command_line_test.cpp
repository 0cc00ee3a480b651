// The program with arguments, as a script runs it: the same report as the
// dialogue, the other formats, and every command line it refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "encodings.h"
#include "process.h"
#include "texts.h"

namespace {

using namespace test;

const Environment plain = {"LC_ALL=C.UTF-8", "QUELVANE_AMBIWIDTH=2"};
const Environment narrow = {"LC_ALL=C.UTF-8"};
const Environment cp932 = {"LC_ALL=ja_JP.CP932"};

struct Same {
    const char* answers;   // to the dialogue
    Arguments arguments;   // for the same design
    const char* last_question;
};

const Same designs[] = {
    {"1 1 7 1 10", {"--butterworth", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"}, "KΩ  "},
    {"1 2 3 1 10", {"--butterworth", "--highpass", "--order=3", "--cutoff=1000", "--capacitor=10n"}, "nF  "},
    {"3 1 7 2 1.5 10", {"--chebyshev=0.5", "--lowpass", "-n", "7", "-f", "1.5k", "-R", "10k"}, "KΩ  "},
    {"2 2 4 2.2 4.7", {"--bessel", "--highpass", "--order", "4", "--cutoff", "2.2kHz", "-C", "4n7"}, "nF  "},
    {"3 2 10 4 0.33 47", {"--chebyshev", "2", "--highpass", "-n10", "-f", "330Hz", "-C", "47nF"}, "nF  "},
    {"1 1 2 1 10", {"-f", "1k", "-n", "2", "--lowpass", "--butterworth", "-R", "10kΩ", "--format=drawing"}, "KΩ  "},
    {"2 1 9 0.01 1000", {"--bessel", "--lowpass", "-n", "9", "-f", "10", "-R", "1M"}, "KΩ  "},
};

// The dialogue's transcript is its questions, the report's two newlines
// and then exactly what the command line writes.
// Output, and the arguments typed, in the terminal's encoding.
void expect_same_as_dialogue(const Environment& environment, std::string (*encoded)(std::string_view),
                             std::string (*typed)(std::string_view)) {
    for (const Same& d : designs) {
        const Finished dialogue = run(d.answers, environment);
        Arguments arguments;
        for (const std::string& a : d.arguments) arguments.push_back(typed(a));
        const Finished command = run_command(arguments, environment);
        const std::string what = d.answers;
        EXPECT_EQ(command.status, 0) << what;
        EXPECT_EQ(command.error, "") << what;
        ASSERT_GT(command.output.size(), 100u) << what;
        const bool chebyshev = what[0] == '3';
        const std::string before = encoded(std::string(d.last_question) + (chebyshev ? "" : "\n\n") + "\n\n");
        EXPECT_EQ(dialogue.output.substr(dialogue.output.size() - command.output.size() - before.size()),
                  before + command.output)
            << what;
    }
}

std::string as_it_is(std::string_view text) { return std::string(text); }
std::string filled_form(std::string_view text) { return filled(text); }
std::string in_cp932(std::string_view text) { return to_cp932(text); }

TEST(CommandLine, TheDrawingIsTheDialoguesReport) {
    expect_same_as_dialogue(plain, as_it_is, as_it_is);
    expect_same_as_dialogue(narrow, filled_form, as_it_is);
    // And the worked reports, whole.
    EXPECT_EQ(run_command(designs[0].arguments, plain).output, report_lowpass_7.substr(2));
    EXPECT_EQ(run_command(designs[1].arguments, narrow).output, filled(report_highpass_3.substr(2)));
}

TEST(CommandLine, TheDrawingIsTheDialoguesReportInCodePage932) {
    if (std::setlocale(LC_ALL, "ja_JP.CP932") == nullptr) {
        if (std::getenv("CI") != nullptr) FAIL() << "the locale ja_JP.CP932 is missing";
        GTEST_SKIP() << "no locale ja_JP.CP932";
    }
    std::setlocale(LC_ALL, "C");
    expect_same_as_dialogue(cp932, in_cp932, in_cp932);
}

struct Refused {
    Arguments arguments;
    const char* message;
};

const Arguments good = {"--butterworth", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"};

Arguments good_but(std::initializer_list<std::string> more) {
    Arguments a = good;
    a.insert(a.end(), more);
    return a;
}

const Refused refused[] = {
    {{"--foo"}, "'--foo' is not an option"},
    {good_but({"--frequency=1k"}), "'--frequency=1k' is not an option"},
    {good_but({"7"}), "'7' is not expected: every value goes with its option"},
    {{"--lowpass", "-n", "7", "-f", "1k", "-R", "10k"},
     "the family is missing: --butterworth, --bessel or --chebyshev=RIPPLE"},
    {good_but({"--bessel"}),
     "--butterworth and --bessel both give the family; give one of --butterworth, --bessel or --chebyshev=RIPPLE"},
    {good_but({"--butterworth"}), "--butterworth is given twice"},
    {good_but({"--chebyshev=1"}),
     "--butterworth and --chebyshev both give the family; give one of --butterworth, --bessel or --chebyshev=RIPPLE"},
    {{"--butterworth", "-n", "7", "-f", "1k", "-R", "10k"}, "the kind is missing: --lowpass or --highpass"},
    {good_but({"--highpass"}), "--lowpass and --highpass both give the kind; give one of --lowpass or --highpass"},
    {good_but({"--lowpass"}), "--lowpass is given twice"},
    {{"--butterworth", "--highpass", "-n", "7", "-f", "1k", "-R", "10k"},
     "--resistor goes with --lowpass; a high-pass design takes --capacitor"},
    {good_but({"-C", "10n"}), "--capacitor goes with --highpass; a low-pass design takes --resistor"},
    {{"--butterworth", "--lowpass", "-f", "1k", "-R", "10k"}, "--order expects an integer from 2 to 10"},
    {{"--butterworth", "--lowpass", "-f", "1k", "-R", "10k", "--order"}, "--order expects an integer from 2 to 10"},
    {good_but({"-n", "8"}), "--order is given twice"},
    {{"--butterworth", "--lowpass", "-n", "1", "-f", "1k", "-R", "10k"}, "--order expects an integer from 2 to 10, not '1'"},
    {{"--butterworth", "--lowpass", "-n", "11", "-f", "1k", "-R", "10k"},
     "--order expects an integer from 2 to 10, not '11'"},
    {{"--butterworth", "--lowpass", "-n", "2.5", "-f", "1k", "-R", "10k"},
     "--order expects an integer from 2 to 10, not '2.5'"},
    {{"--chebyshev=3", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"},
     "--chebyshev expects a ripple in dB of 0.25, 0.5, 1 or 2, not '3'"},
    {{"--chebyshev=0.3dB", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"},
     "--chebyshev expects a ripple in dB of 0.25, 0.5, 1 or 2, not '0.3dB'"},
    {{"--chebyshev", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"},
     "--chebyshev expects a ripple in dB of 0.25, 0.5, 1 or 2"},
    {{"--butterworth", "--lowpass", "-n", "7", "-R", "10k"}, "--cutoff expects a frequency such as 1500, 1.5k or 1.5kHz"},
    {{"--butterworth", "--lowpass", "-n", "7", "-f", "10kΩ", "-R", "10k"},
     "--cutoff expects a frequency such as 1500, 1.5k or 1.5kHz, not '10kΩ'"},
    {{"--butterworth", "--lowpass", "-n", "7", "-f", "fast", "-R", "10k"},
     "--cutoff expects a frequency such as 1500, 1.5k or 1.5kHz, not 'fast'"},
    {{"--butterworth", "--lowpass", "-n", "7", "-f", "0", "-R", "10k"}, "--cutoff expects a value above zero, not '0'"},
    {{"--butterworth", "--lowpass", "-n", "7", "-f", "-1k", "-R", "10k"}, "--cutoff expects a value above zero, not '-1k'"},
    {{"--butterworth", "--lowpass", "-n", "7", "-f", "1e40", "-R", "10k"},
     "--cutoff expects a value single precision holds, not '1e40'"},
    {{"--butterworth", "--lowpass", "-n", "7", "-f", "1e-50", "-R", "10k"},
     "--cutoff expects a value single precision holds, not '1e-50'"},
    {{"--butterworth", "--lowpass", "-n", "7", "-f", "1k"}, "--resistor expects a resistance such as 10k, 4k7 or 10kΩ"},
    {{"--butterworth", "--lowpass", "-n", "7", "-f", "1k", "-R", "10nF"},
     "--resistor expects a resistance such as 10k, 4k7 or 10kΩ, not '10nF'"},
    {{"--butterworth", "--highpass", "-n", "7", "-f", "1k", "-C", "10kΩ"},
     "--capacitor expects a capacitance such as 4.7n, 2n2 or 4.7nF, not '10kΩ'"},
    {{"--butterworth", "--highpass", "-n", "7", "-f", "1k", "-C", "0n"}, "--capacitor expects a value above zero, not '0n'"},
    // Element values that overflow to infinity, or fall to zero or below the
    // normal floats, though each value given is fine.
    {{"--chebyshev=2", "--lowpass", "-n", "10", "-f", "1e-30", "-R", "1e-30"},
     "--cutoff and --resistor put the element values beyond single precision"},
    {{"--bessel", "--highpass", "-n", "9", "-f", "1e30", "-C", "1e30"},
     "--cutoff and --capacitor put the element values beyond single precision"},
    {{"--butterworth", "--lowpass", "-n", "2", "-f", "1e20", "-R", "1e20", "--format=json"},
     "--cutoff and --resistor put the element values beyond single precision"},
    {good_but({"--format=pdf"}), "--format expects drawing, sections, spice, json or response, not 'pdf'"},
    {good_but({"--format"}), "--format expects drawing, sections, spice, json or response"},
    {good_but({"--lowpass=yes"}), "--lowpass is given twice"},
    {good_but({"--series=E7"}), "--series expects E6, E12, E24, E48, E96 or E192, not 'E7'"},
    {good_but({"--series=24"}), "--series expects E6, E12, E24, E48, E96 or E192, not '24'"},
    {good_but({"--series"}), "--series expects E6, E12, E24, E48, E96 or E192"},
    {good_but({"--series=E24", "--series=E12"}), "--series is given twice"},
    {good_but({"--plot"}), "--plot expects the name of the SVG file to write"},
    {{"--butterworth=yes", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"}, "--butterworth takes no value, not 'yes'"},
    {good_but({"--cutoff-at=half"}), "--cutoff-at expects table or 3db, not 'half'"},
    {good_but({"--cutoff-at=-3db"}), "--cutoff-at expects table or 3db, not '-3db'"},
    {good_but({"--cutoff-at"}), "--cutoff-at expects table or 3db"},
    {good_but({"--cutoff-at=3db", "--cutoff-at=table"}), "--cutoff-at is given twice"},
    // The table's cutoff for a -3 dB point at the top of single precision lies beyond it.
    {{"--bessel", "--highpass", "-n", "10", "-f", "3e38", "-C", "1", "--cutoff-at=3db"},
     "--cutoff and --cutoff-at=3db put the table's cutoff beyond single precision"},
    {good_but({"--points=9"}), "--points expects an integer from 10 to 10000, not '9'"},
    {good_but({"--points=10001"}), "--points expects an integer from 10 to 10000, not '10001'"},
    {good_but({"--points=1e3"}), "--points expects an integer from 10 to 10000, not '1e3'"},
    {good_but({"--points=-50"}), "--points expects an integer from 10 to 10000, not '-50'"},
    {good_but({"--points"}), "--points expects an integer from 10 to 10000"},
    {good_but({"--points=50", "--points=100"}), "--points is given twice"},
};

TEST(CommandLine, RefusedCommandLines) {
    for (const Refused& r : refused) {
        std::string shown;
        for (const std::string& a : r.arguments) shown += a + " ";
        const Finished f = run_command(r.arguments);
        EXPECT_EQ(f.status, 2) << shown;
        EXPECT_EQ(f.output, "") << shown;
        EXPECT_EQ(f.error, "quelvane: " + std::string(r.message) + "\nTry 'quelvane --help'.\n") << shown;
    }
}

TEST(CommandLine, HelpAndVersion) {
    for (const char* help : {"--help", "-h"}) {
        const Finished f = run_command({help});
        EXPECT_EQ(f.status, 0);
        EXPECT_EQ(f.error, "");
        EXPECT_TRUE(f.output.starts_with("Usage: quelvane ")) << f.output;
        for (const char* option : {"--butterworth", "--bessel", "--chebyshev=RIPPLE", "--lowpass", "--highpass",
                                   "--order=N", "--cutoff=FREQ", "--cutoff-at=AT", "--resistor=R", "--capacitor=C",
                                   "--format=F", "--points=N", "f3db_hz", "table_cutoff_hz",
                                   "--version", "Exit status"})
            EXPECT_NE(f.output.find(option), std::string::npos) << option;
    }
    // Help wins over anything else on the line.
    EXPECT_EQ(run_command({"--bogus", "--help"}).status, 0);
    const Finished v = run_command({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.output, "quelvane " QUELVANE_VERSION "\n");
}

std::string golden(const std::string& name) {
    std::ifstream file(std::string(QUELVANE_GOLDEN_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Whole outputs, the same on every platform: the sections table's layout,
// the netlist and the JSON as they stand (their numbers are checked against
// the mathematics elsewhere).
TEST(CommandLine, EveryFormatWhole) {
    const struct {
        const char* name;
        Arguments arguments;
    } designs[] = {
        {"chebyshev-lowpass-7", {"--chebyshev=0.5", "--lowpass", "-n", "7", "-f", "1.5k", "-R", "10k"}},
        {"bessel-highpass-6", {"--bessel", "--highpass", "-n", "6", "-f", "330", "-C", "47n"}},
        {"chebyshev-lowpass-5-e24", {"--chebyshev=1", "--lowpass", "-n", "5", "-f", "10k", "-R", "10k", "--series=E24"}},
    };
    for (const auto& d : designs) {
        for (const char* format : {"sections", "spice", "json"}) {
            Arguments a = d.arguments;
            a.push_back(std::string("--format=") + format);
            const Finished f = run_command(a, plain);
            const std::string extension = format == std::string("spice") ? ".cir" : std::string(".") + format;
            EXPECT_EQ(f.status, 0) << d.name << " " << format;
            EXPECT_EQ(f.output, golden(d.name + extension)) << d.name << " " << format;
        }
    }
    // The response and the plot with standard values.
    const std::string plot = std::string(testing::TempDir()) + "quelvane-whole.svg";
    const Finished response = run_command({"--chebyshev=1", "--lowpass", "-n", "5", "-f", "10k", "-R", "10k", "--series=E24",
                                           "--format=response", "--plot=" + plot});
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.output, golden("chebyshev-lowpass-5-e24.csv"));
    std::ifstream written(plot, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()),
              golden("chebyshev-lowpass-5-e24.svg"));
    std::remove(plot.c_str());
    // The drawing with standard values where the computed ones stood.
    EXPECT_EQ(run_command({"--chebyshev=1", "--lowpass", "-n", "5", "-f", "10k", "-R", "10k", "--series=E24"}, plain).output,
              golden("chebyshev-lowpass-5-e24.drawing"));
    // The sections table in the filled form: ambiguous characters with fillers.
    const Finished narrow_table = run_command({"--chebyshev=0.5", "--lowpass", "-n", "7", "-f", "1.5k", "-R", "10k",
                                               "--format=sections"},
                                              narrow);
    EXPECT_EQ(narrow_table.output, filled(golden("chebyshev-lowpass-7.sections")));
}

TEST(CommandLine, FailedOutputIsNoSuccess) {
    for (const char* format : {"--format=drawing", "--format=sections", "--format=spice", "--format=json"}) {
        // Standard output is a full disk.
        const pid_t pid = fork();
        if (pid == 0) {
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 2);
            exec_program(narrow, good_but({format}));
        }
        int raw = 0;
        waitpid(pid, &raw, 0);
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << format << ": " << raw;
    }
}

}  // namespace
