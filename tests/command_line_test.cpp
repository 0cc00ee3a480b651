// The program with arguments, as a script runs it: the same report as the
// dialogue, the other formats, and every command line it refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output_encodings.h"
#include "process.h"
#include "texts.h"

namespace {

using namespace test;

const Environment& plain = utf8_wide.environment;
const Environment& narrow = utf8_narrow.environment;

// The tests of what the command line writes in each output mode.
class EncodedCommandLine : public testing::TestWithParam<OutputEncoding> {};

// Runs the suite's tests once for each of the four encodings, with encoding_name giving the suffix
// of the test's name.
INSTANTIATE_TEST_SUITE_P(Encodings, EncodedCommandLine, testing::Values(utf8_wide, utf8_narrow, cp932, shift_jis),
                         encoding_name);

// One design asked for in two ways. The last question is kept because the comparison needs the
// text that stands right before the report in the dialogue's transcript.
struct Same {
    const char* answers;   // to the dialogue
    Arguments arguments;   // for the same design
    const char* last_question;
};

// The answers are family, kind, order, a ripple choice for Chebyshev, then the cutoff in kHz and
// the element in kΩ or nF: 0.33 and 47 match 330Hz and 47nF. The arguments vary their spelling on
// purpose, with 4n7, -n10 and joined or separate values. The first two entries must stay first,
// since the worked reports are compared by index.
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
// and then exactly what the command line writes; the arguments are typed in
// the locale's characters.
TEST_P(EncodedCommandLine, TheDrawingIsTheDialoguesReport) {
    const OutputEncoding& e = GetParam();
    SKIP_WITHOUT_LOCALE_OF(e);
    for (const Same& d : designs) {
        // The dialogue and the command line run in the same environment, so their outputs can be
        // compared byte for byte.
        const Finished dialogue = run(d.answers, e.environment);
        Arguments arguments;
        for (const std::string& a : d.arguments) arguments.push_back(e.written(a));
        const Finished command = run_command(arguments, e.environment);
        const std::string what = d.answers;
        EXPECT_EQ(command.status, 0) << what;
        EXPECT_EQ(command.error, "") << what;
        // Guards the comparison below: with an empty output, the transcript's tail would be
        // compared with little more than the question.
        ASSERT_GT(command.output.size(), 100u) << what;
        const bool chebyshev = what[0] == '3';
        // The Chebyshev dialogue has one pair of newlines fewer between its last question and the
        // report, so the expected text depends on the first answer.
        const std::string before = e.drawn(std::string(d.last_question) + (chebyshev ? "" : "\n\n") + "\n\n");
        // Compares the transcript's tail, as long as the expected question and report together.
        // Starting at the question proves that nothing else stands between it and the report.
        EXPECT_EQ(dialogue.output.substr(dialogue.output.size() - command.output.size() - before.size()),
                  before + command.output)
            << what;
    }
    // And the worked reports, whole.
    EXPECT_EQ(run_command(designs[0].arguments, e.environment).output, e.drawn(report_lowpass_7.substr(2)));
    // The stored reports begin with the dialogue's two newlines, which the command line does not
    // write, so substr(2) leaves them out.
    EXPECT_EQ(run_command(designs[1].arguments, e.environment).output, e.drawn(report_highpass_3.substr(2)));
}

// A command line and the core of its refusal. RefusedCommandLines puts the program's name before
// the message and the hint about --help after it, so neither belongs in the table.
struct Refused {
    Arguments arguments;
    const char* message;
};

// A complete design that is accepted as it stands. It must be defined above the tables that use
// it, because objects at namespace scope in one file are initialized in the order they are written
// and those tables copy it while they are built.
const Arguments good = {"--butterworth", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"};

// Puts the further arguments after a copy of the good ones. An option already there is therefore
// given a second time, not replaced: adding -n 8 leaves -n 7 in place and is refused as given
// twice.
Arguments good_but(std::initializer_list<std::string> more) {
    Arguments a = good;
    a.insert(a.end(), more);
    return a;
}

// Where a line has more than one fault, its message also fixes which one is told. --lowpass=yes
// after a first --lowpass is a repeat before it is a flag with a value, and a word after -- is
// refused before the missing order is. A change in the order of the program's checks shows up
// here.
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
    {{"--butterworth", "--lowpass", "-f", "1k", "-R", "10k"},
     "the order is missing: --order=N, 2 to 20 (or --stopband=FREQ:DB to find it)"},
    {{"--butterworth", "--lowpass", "-f", "1k", "-R", "10k", "--order"}, "--order expects an integer from 2 to 20"},
    {good_but({"-n", "8"}), "--order is given twice"},
    // The op-amp: its GBW first, the rest with it.
    {good_but({"--opamp-gbw=0"}), "--opamp-gbw expects a value above zero, not '0'"},
    {good_but({"--opamp-gbw=-1M"}), "--opamp-gbw expects a value above zero, not '-1M'"},
    {good_but({"--opamp-gbw=fast"}), "--opamp-gbw expects a frequency such as 1500, 1.5k or 1.5kHz, not 'fast'"},
    {good_but({"--opamp-gbw=inf"}), "--opamp-gbw expects a frequency such as 1500, 1.5k or 1.5kHz, not 'inf'"},
    {good_but({"--opamp-gbw=1e40"}), "--opamp-gbw expects a value single precision holds, not '1e40'"},
    {good_but({"--opamp-gain=100"}), "--opamp-gain goes with --opamp-gbw=FREQ"},
    {good_but({"--opamp-output-resistance=50"}), "--opamp-output-resistance goes with --opamp-gbw=FREQ"},
    {good_but({"--opamp-input-capacitance=5p"}), "--opamp-input-capacitance goes with --opamp-gbw=FREQ"},
    {good_but({"--compensate"}), "--compensate goes with --opamp-gbw=FREQ"},
    {{"--lowpass", "-f", "1k", "-R", "10k", "--stopband=3k:40", "--format=families", "--opamp-gbw=1M"},
     "--format=families compares every family; it does not go with --opamp-gbw"},
    {{"--lowpass", "-f", "1k", "-R", "10k", "--stopband=3k:40", "--format=families", "--noise"},
     "--format=families compares every family; it does not go with --noise"},
    {good_but({"--opamp-gbw=10M", "--opamp-gain=19.9"}),
     "--opamp-gain expects an open-loop gain from 20 to 300 dB, such as 100 or 100dB, not '19.9'"},
    {good_but({"--opamp-gbw=10M", "--opamp-gain=1e5"}),
     "--opamp-gain expects an open-loop gain from 20 to 300 dB, such as 100 or 100dB, not '1e5'"},
    {good_but({"--opamp-gbw=10M", "--opamp-gain=nan"}),
     "--opamp-gain expects an open-loop gain from 20 to 300 dB, such as 100 or 100dB, not 'nan'"},
    {good_but({"--opamp-gbw=10M", "--opamp-output-resistance=-5"}),
     "--opamp-output-resistance expects a resistance from zero up, such as 50 or 50R, not '-5'"},
    {good_but({"--opamp-gbw=10M", "--opamp-input-capacitance=5kΩ"}),
     "--opamp-input-capacitance expects a capacitance from zero up, such as 5p or 5pF, not '5kΩ'"},
    {good_but({"--opamp-gbw=10M", "--compensate=yes"}), "--compensate takes no value, not 'yes'"},
    // Noise: a temperature above absolute zero, a band low to high.
    {good_but({"--temperature=-273.15"}),
     "--temperature expects a temperature in degrees Celsius above -273.15, such as 25 or 70C, not '-273.15'"},
    {good_but({"--temperature=warm"}),
     "--temperature expects a temperature in degrees Celsius above -273.15, such as 25 or 70C, not 'warm'"},
    {good_but({"--opamp-noise=-4n"}), "--opamp-noise expects a noise density in V per root hertz, such as 4n or 4nV, not '-4n'"},
    {good_but({"--opamp-current-noise=1pF"}),
     "--opamp-current-noise expects a noise density in A per root hertz, such as 1p or 1pA, not '1pF'"},
    {good_but({"--noise-band=100k:10"}), "--noise-band expects two frequencies, the lower first, such as 10:100k, not '100k:10'"},
    {good_but({"--noise-band=10"}), "--noise-band expects two frequencies, the lower first, such as 10:100k, not '10'"},
    {good_but({"--opamp-swing=0"}), "--opamp-swing expects a value above zero, not '0'"},
    // A series where the equal element goes: the plural option was meant.
    {good_but({"--resistor=E96"}), "--resistor takes a resistance, not a series: did you mean --resistors=E96?"},
    {{"--butterworth", "--highpass", "-n", "7", "-f", "1k", "--capacitor=e12"},
     "--capacitor takes a capacitance, not a series: did you mean --capacitors=e12?"},
    {{"--butterworth", "--lowpass", "-n", "1", "-f", "1k", "-R", "10k"}, "--order expects an integer from 2 to 20, not '1'"},
    {{"--butterworth", "--lowpass", "-n", "21", "-f", "1k", "-R", "10k"},
     "--order expects an integer from 2 to 20, not '21'"},
    {{"--butterworth", "--lowpass", "-n", "2.5", "-f", "1k", "-R", "10k"},
     "--order expects an integer from 2 to 20, not '2.5'"},
    {{"--chebyshev=3.01", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"},
     "--chebyshev expects a ripple in dB from 0.01 to 3, such as 0.5 or 1dB, not '3.01'"},
    {{"--chebyshev=0.009dB", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"},
     "--chebyshev expects a ripple in dB from 0.01 to 3, such as 0.5 or 1dB, not '0.009dB'"},
    {{"--chebyshev=-1", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"},
     "--chebyshev expects a ripple in dB from 0.01 to 3, such as 0.5 or 1dB, not '-1'"},
    {{"--chebyshev", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"},
     "--chebyshev expects a ripple in dB from 0.01 to 3, such as 0.5 or 1dB"},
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
    {good_but({"--format=pdf"}), "--format expects drawing, sections, spice, json, response, bom, families or step, not 'pdf'"},
    {good_but({"--format"}), "--format expects drawing, sections, spice, json, response, bom, families or step"},
    {good_but({"--lowpass=yes"}), "--lowpass is given twice"},
    {good_but({"--series=E7"}), "--series expects E6, E12, E24, E48, E96 or E192, not 'E7'"},
    {good_but({"--series=24"}), "--series expects E6, E12, E24, E48, E96 or E192, not '24'"},
    {good_but({"--series"}), "--series expects E6, E12, E24, E48, E96 or E192"},
    {good_but({"--series=E24", "--series=E12"}), "--series is given twice"},
    {good_but({"--plot"}), "--plot expects the name of the SVG file to write"},
    {good_but({"--format=json", "--plot=-"}), "--format and --plot=- both write to standard output; give one of them"},
    {{"--butterworth=yes", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"}, "--butterworth takes no value, not 'yes'"},
    // Every flag alike takes no value, whatever it is.
    {{"--butterworth=1", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"}, "--butterworth takes no value, not '1'"},
    {{"--butterworth=true", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"}, "--butterworth takes no value, not 'true'"},
    {{"--butterworth", "--lowpass=", "-n", "7", "-f", "1k", "-R", "10k"}, "--lowpass takes no value, not ''"},
    {{"--help=1"}, "--help takes no value, not '1'"},
    {{"--version=1"}, "--version takes no value, not '1'"},
    {{"--version", "extra"}, "'extra' is not expected: every value goes with its option"},
    // After "--" nothing is an option, and no word is expected.
    {good_but({"--", "--format=json"}), "'--format=json' is not expected after '--': quelvane takes no operands"},
    {{"--butterworth", "--lowpass", "-f", "1k", "-R", "10k", "--", "-n", "6"},
     "'-n' is not expected after '--': quelvane takes no operands"},
    {{"--", "--butterworth", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"},
     "'--butterworth' is not expected after '--': quelvane takes no operands"},
    {{"--", "--help"}, "'--help' is not expected after '--': quelvane takes no operands"},
    // Options mistyped: said as they were typed.
    {good_but({"-format=json"}), "'-format=json' is not an option; long options take two dashes: --format=json"},
    {good_but({"-bessel"}), "'-bessel' is not an option; long options take two dashes: --bessel"},
    {{"--butterworth", "--lowpass", "-f", "1k", "-R", "10k", "-nn", "4"},
     "'-nn' is not an option; -n takes a value, as in -n 4"},
    {{"-nR"}, "'-nR' is not an option; -n takes a value, as in -n 4"},
    {{"--butterworth", "--lowpass", "-n", "7", "-fR", "1k"}, "'-fR' is not an option; -f takes a value, as in -f 1k"},
    {{"-hR"}, "'-hR' is not an option; -h takes no value"},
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

// Demands the whole of standard error, not a part of it, so a second message or a missing hint
// fails as well. Standard output must stay empty, so that a script reading it gets no half report.
TEST(CommandLine, RefusedCommandLines) {
    for (const Refused& r : refused) {
        // The arguments joined by spaces, to tell which row of the table failed.
        std::string shown;
        for (const std::string& a : r.arguments) shown += a + " ";
        const Finished f = run_command(r.arguments);
        // Status 2 marks a refused command line; output that cannot be written gives 1 in the
        // tests further down.
        EXPECT_EQ(f.status, 2) << shown;
        EXPECT_EQ(f.output, "") << shown;
        EXPECT_EQ(f.error, "quelvane: " + std::string(r.message) + "\nTry 'quelvane --help'.\n") << shown;
    }
}

// What the user typed is quoted in the locale's characters: '?' only for
// what its character set cannot show, or for bytes that are no characters.
std::string resistor_refusal(std::string_view quoted) {
    // The text is in UTF-8, with its Ω; a test in another locale has to convert it before
    // comparing.
    return "quelvane: --resistor expects a resistance such as 10k, 4k7 or 10kΩ, not '" + std::string(quoted) +
           "'\nTry 'quelvane --help'.\n";
}

// A complete low-pass design in which the resistor's value is the one open part, so a refusal can
// be about nothing else.
Arguments with_resistor(const std::string& value) {
    return {"--butterworth", "--lowpass", "-n", "4", "-f", "1k", "-R", value};
}

// A value typed, in the locale's bytes, and how the refusal quotes it.
struct Typed {
    // Both strings hold raw bytes of the locale, not UTF-8 to be converted. They differ where a
    // character or byte cannot be shown.
    std::string typed, quoted;
};

// An encoding with the values tried in it. The values belong to the encoding because the same
// bytes are different characters in another one.
struct Quoting {
    OutputEncoding encoding;
    std::vector<Typed> values;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter. Without
// it, the failure messages would show the struct's bytes.
void PrintTo(const Quoting& q, std::ostream* out) { *out << q.encoding.name; }

// A full-width １０, which JIS X 0208 gives both double-byte sets alike.
const std::string fullwidth_10_in_shift_jis = "\x82\x50\x82\x4F";

const Quoting quotings[] = {
    {utf8_narrow, {{"１０k", "１０k"}, {"10 kΩé", "10 kΩé"}, {"1\xFFk", "1?k"}}},
    // ASCII has none of them; the program's own Ω it writes as always.
    {{"PosixLocalesAscii", {"LC_ALL=C"}, as_it_is, as_it_is, 1, false, nullptr, nullptr}, {{"１０k", "??k"}}},
    // A locale named UTF-8 is UTF-8, installed or not.
    {{"PosixLocalesNamedUtf8", {"LC_ALL=xx_XX.UTF-8"}, as_it_is, as_it_is, 1, false, nullptr, nullptr},
     {{"１０k", "１０k"}}},
    {shift_jis, {{fullwidth_10_in_shift_jis + "k", fullwidth_10_in_shift_jis + "k"}}},
    {cp932, {{fullwidth_10_in_shift_jis + "k", fullwidth_10_in_shift_jis + "k"}}},
};

// A fixture of its own, since its parameter is a Quoting and EncodedCommandLine's is a bare
// OutputEncoding.
class QuotedCommandLine : public testing::TestWithParam<Quoting> {};

// The encoding's name becomes part of the test's name, so it must be unique in the table and made
// of characters that GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Encodings, QuotedCommandLine, testing::ValuesIn(quotings),
                         [](const testing::TestParamInfo<Quoting>& info) { return info.param.encoding.name; });

TEST_P(QuotedCommandLine, WhatWasTypedIsQuoted) {
    const OutputEncoding& e = GetParam().encoding;
    SKIP_WITHOUT_LOCALE_OF(e);
    // The @ holds the place of the quoted value. The text on either side goes through e.written,
    // while the quoted bytes are in the locale's encoding already and would be spoilt by a second
    // conversion.
    const std::string refusal = resistor_refusal("@");
    // Finds the first @, so the message itself must not contain one before the quoted value.
    const std::size_t at = refusal.find('@');
    for (const Typed& v : GetParam().values)
        EXPECT_EQ(run_command(with_resistor(v.typed), e.environment).error,
                  e.written(refusal.substr(0, at)) + v.quoted + e.written(refusal.substr(at + 1)))
            << v.typed;
}

// Help and version are answers, not errors: they go to standard output with status 0 and, for
// help, nothing on standard error.
TEST(CommandLine, HelpAndVersion) {
    for (const char* help : {"--help", "-h"}) {
        const Finished f = run_command({help});
        EXPECT_EQ(f.status, 0);
        EXPECT_EQ(f.error, "");
        EXPECT_TRUE(f.output.starts_with("Usage: quelvane ")) << f.output;
        // Looks for the names alone, so the help text can be reworded freely. An option or a JSON
        // key that drops out of it fails here.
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
    // The macro stands between two string literals and is joined to them by the compiler, so the
    // build must define it as a quoted string.
    EXPECT_EQ(v.output, "quelvane " QUELVANE_VERSION "\n");
}

// Short options with their values joined, and "--" with nothing after it,
// change nothing.
TEST(CommandLine, JoinedShortValuesAndAFinalEndOfOptions) {
    // The plain spelling is run once, and its output is what the other spellings are compared
    // with.
    const Finished plainly = run_command(good, plain);
    ASSERT_EQ(plainly.status, 0);
    // The last form also puts a space between number and unit inside one argument, as in 1 kHz and
    // 10k Ω, which must be read like 1k and 10k.
    for (const Arguments& same : {good_but({"--"}), Arguments{"--butterworth", "--lowpass", "-n7", "-f1k", "-R10k"},
                                  Arguments{"--butterworth", "--lowpass", "-n", "7", "-f", "1 kHz", "-R", "10k Ω", "--"}}) {
        const Finished f = run_command(same, plain);
        EXPECT_EQ(f.status, 0) << described(f);
        EXPECT_EQ(f.error, "");
        // Equal output means that the same design was read, since the drawing carries the values
        // worked out from it.
        EXPECT_EQ(f.output, plainly.output);
    }
}

// Elements one cannot buy are kept as given, with a word on standard error;
// standard output is what it would be without it: the dialogue's report for
// the same design, which warns of nothing.
struct Warned {
    // A design that is accepted with a warning. An empty warnings string demands silence, while
    // null answers mean that no dialogue is compared.
    Arguments arguments;
    const char* answers;  // to the dialogue, for the same design; null for none
    const char* warnings;
};

// The answers give the same values in the dialogue's units: 20M ohms is 20000 in kΩ, 4.7 F is
// 4700000000 in nF and 0.1 Hz is 0.0001 in kHz. Two entries have no answers, one with --series and
// one with 1e6 in place of 1M. The hint about mega is expected where the M was typed, so 1e6 gives
// the same warning without it. The entries near the end sit exactly on the limits, which count as
// within.
const Warned warned[] = {
    {{"--butterworth", "--lowpass", "-n", "4", "-f", "1k", "-R", "20M"}, "1 1 4 1 20000",
     "quelvane: warning: the given resistor of 20.00 MΩ is outside what one can buy (10 Ω to 10 MΩ)\n"},
    {{"--butterworth", "--highpass", "-n", "4", "-f", "1k", "-C", "4.7"}, "1 2 4 1 4700000000",
     "quelvane: warning: the given capacitor of 4.700 F is outside what one can buy (1 pF to 100 µF)\n"
     "quelvane: warning: computed resistors go down to 12.96 µΩ, outside what one can buy (10 Ω to 10 MΩ)\n"},
    {{"--butterworth", "--lowpass", "-n", "4", "-f", "0.1", "-R", "10k"}, "1 1 4 0.0001 10",
     "quelvane: warning: computed capacitors reach 415.9 µF, outside what one can buy (1 pF to 100 µF)\n"},
    {{"--butterworth", "--lowpass", "-n", "4", "-f", "100M", "-R", "10k"}, "1 1 4 100000 10",
     "quelvane: warning: computed capacitors go down to 6.091e-14 F, outside what one can buy (1 pF to 100 µF)\n"},
    {{"--butterworth", "--highpass", "-n", "4", "-f", "1k", "-C", "1p"}, "1 2 4 1 0.001",
     "quelvane: warning: computed resistors reach 415.9 MΩ, outside what one can buy (10 Ω to 10 MΩ)\n"},
    // With standard values, the values built.
    {{"--butterworth", "--lowpass", "-n", "4", "-f", "0.1", "-R", "10k", "--series=E6"}, nullptr,
     "quelvane: warning: computed capacitors reach 470.0 µF, outside what one can buy (1 pF to 100 µF)\n"},
    // M is mega.
    {{"--butterworth", "--highpass", "-n", "4", "-f", "1k", "-C", "1M"}, "1 2 4 1 1e15",
     "quelvane: warning: the given capacitor of 1.000 MF is outside what one can buy (1 pF to 100 µF); M is mega: did you "
     "mean u?\n"
     "quelvane: warning: computed resistors go down to 60.91 pΩ, outside what one can buy (10 Ω to 10 MΩ)\n"},
    {{"--butterworth", "--highpass", "-n", "4", "-f", "1k", "-C", "1e6"}, nullptr,
     "quelvane: warning: the given capacitor of 1.000 MF is outside what one can buy (1 pF to 100 µF)\n"
     "quelvane: warning: computed resistors go down to 60.91 pΩ, outside what one can buy (10 Ω to 10 MΩ)\n"},
    // Within, at the ends of the ranges.
    {{"--butterworth", "--lowpass", "-n", "4", "-f", "1M", "-R", "10"}, "1 1 4 1000 0.01", ""},
    {{"--butterworth", "--lowpass", "-n", "4", "-f", "1", "-R", "10M"}, "1 1 4 0.001 10000", ""},
    {{"--butterworth", "--highpass", "-n", "4", "-f", "1M", "-C", "1p"}, "1 2 4 1000 0.001", ""},
    {{"--butterworth", "--highpass", "-n", "4", "-f", "10", "-C", "100u"}, "1 2 4 0.01 100000", ""},
    {good, "1 1 7 1 10", ""},
};

TEST(CommandLine, ElementsOneCannotBuy) {
    for (const Warned& w : warned) {
        std::string shown;
        for (const std::string& a : w.arguments) shown += a + " ";
        // The warnings must be the same whatever the format, so they cannot depend on what is
        // written to standard output.
        for (const char* format : {"drawing", "sections", "spice", "json", "response"}) {
            Arguments a = w.arguments;
            a.push_back(std::string("--format=") + format);
            const Finished f = run_command(a, plain);
            EXPECT_EQ(f.status, 0) << shown << format;
            // The whole of standard error is compared, so an empty string in the table also proves
            // that no warning is given.
            EXPECT_EQ(f.error, w.warnings) << shown << format;
            EXPECT_GT(f.output.size(), 100u) << shown << format;
        }
        // Nothing in the dialogue to compare with; the checks on status and warnings above still
        // count.
        if (w.answers == nullptr) continue;
        const std::string drawing = run_command(w.arguments, plain).output;
        // The transcript must end in two newlines and the drawing, with no warning after it.
        EXPECT_TRUE(run(w.answers, plain).output.ends_with("\n\n" + drawing)) << shown;
    }
    // A capacitor written with M is the same megafarad in every format.
    for (const char* format : {"--format=drawing", "--format=sections", "--format=spice", "--format=json"}) {
        const Arguments mega = {"--butterworth", "--highpass", "-n", "4", "-f", "1k", "-C", "1M", format};
        Arguments plain_number = mega;
        // Index 7 is the capacitor's value: the arguments before it are two flags, then -n, -f and
        // -C with the values of the first two. Moving an argument in mega means changing the
        // index.
        plain_number[7] = "1000000";
        EXPECT_EQ(run_command(mega, plain).output, run_command(plain_number, plain).output) << format;
    }
}

// Reads a golden file in binary mode, so that its bytes are compared without any translation of
// line ends. A file that cannot be opened gives an empty string, and the comparison with the
// program's output then fails.
std::string golden(const std::string& name) {
    std::ifstream file(std::string(QUELVANE_GOLDEN_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The name is the stem of the golden files; the tests add the extension for the format or
// encoding.
struct Whole {
    const char* name;
    Arguments arguments;
};

// Both kinds, odd and even orders, and designs with and without a standard series. The same table
// serves the sections test in every encoding, so a new entry needs golden files for spice and json
// and for both layouts of the sections table.
const Whole wholes[] = {
    {"chebyshev-lowpass-7", {"--chebyshev=0.5", "--lowpass", "-n", "7", "-f", "1.5k", "-R", "10k"}},
    {"bessel-highpass-6", {"--bessel", "--highpass", "-n", "6", "-f", "330", "-C", "47n"}},
    {"chebyshev-lowpass-5-e24", {"--chebyshev=1", "--lowpass", "-n", "5", "-f", "10k", "-R", "10k", "--series=E24"}},
    {"butterworth-highpass-3-e12", {"--butterworth", "--highpass", "-n", "3", "-f", "100", "-C", "2u2", "--series=E12"}},
};

// Whole outputs, the same on every platform: the sections table's layout,
// the netlist and the JSON as they stand (their numbers are checked against
// the mathematics elsewhere).
TEST(CommandLine, EveryFormatWhole) {
    for (const Whole& d : wholes) {
        for (const char* format : {"sections", "spice", "json"}) {
            Arguments a = d.arguments;
            a.push_back(std::string("--format=") + format);
            const Finished f = run_command(a, plain);
            // Netlists are kept under .cir; the other formats use their own name as the extension,
            // so json gives chebyshev-lowpass-7.json for the first entry.
            const std::string extension = format == std::string("spice") ? ".cir" : std::string(".") + format;
            EXPECT_EQ(f.status, 0) << d.name << " " << format;
            EXPECT_EQ(f.output, golden(d.name + extension)) << d.name << " " << format;
        }
    }
    // The response and the plot with standard values.
    const std::string plot = std::string(testing::TempDir()) + "quelvane-whole.svg";
    // One run writes both: the response goes to standard output and the plot to its own file, so
    // the two must not get in each other's way.
    const Finished response = run_command({"--chebyshev=1", "--lowpass", "-n", "5", "-f", "10k", "-R", "10k", "--series=E24",
                                           "--format=response", "--plot=" + plot});
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.output, golden("chebyshev-lowpass-5-e24.csv"));
    std::ifstream written(plot, std::ios::binary);
    // The plot is read back from the file the program wrote, in binary mode like the golden one.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()),
              golden("chebyshev-lowpass-5-e24.svg"));
    // Removed after the comparison, so that a later run cannot pass on a plot left over from this
    // one.
    std::remove(plot.c_str());
    // The drawing with standard values where the computed ones stood.
    EXPECT_EQ(run_command({"--chebyshev=1", "--lowpass", "-n", "5", "-f", "10k", "-R", "10k", "--series=E24"}, plain).output,
              golden("chebyshev-lowpass-5-e24.drawing"));
}

// The parts chosen, the order a stop band asks for and the random builds'
// figures, whole: the same bytes from every platform's build, which runs
// these tests too.
TEST(CommandLine, ChosenPartsAndRandomBuildsWhole) {
    // No order is given: the stop band of 40 dB at 3 kHz has to lead to one. The last two
    // arguments must stay the ones about random builds, since the parts list below is made by
    // cutting off exactly those two.
    const Arguments design = {"--chebyshev=0.5", "--lowpass", "-f", "1k", "--stopband=3k:40", "-R", "10k",
                              "--capacitors=E12", "--resistors=E96", "--trials=2000", "--passband-tolerance=0.5"};
    for (const char* format : {"sections", "json"}) {
        Arguments a = design;
        a.push_back(std::string("--format=") + format);
        const Finished f = run_command(a, plain);
        EXPECT_EQ(f.status, 0) << format;
        EXPECT_EQ(f.output, golden(std::string("chebyshev-lowpass-chosen-trials.") + format)) << format;
    }
    Arguments bom = design;
    // Drops --trials and --passband-tolerance, leaving the design and its two series for the parts
    // list.
    bom.erase(bom.end() - 2, bom.end());
    bom.push_back("--format=bom");
    EXPECT_EQ(run_command(bom, plain).output, golden("chebyshev-lowpass-chosen.bom"));
}

// Takes its arguments by value, so the tables they come from are not changed.
Arguments as_sections(Arguments arguments) {
    arguments.push_back("--format=sections");
    return arguments;
}

// The table is text for files and pipes: no filler after µ or Ω, which
// count one column in UTF-8 whatever the terminal draws, so the bytes are
// the same in the filled form and the plain one. In the double-byte sets µ
// and Ω take two columns each, so the table is laid out anew: its golden file
// holds that text in UTF-8.
TEST_P(EncodedCommandLine, TheSectionsTable) {
    const OutputEncoding& e = GetParam();
    SKIP_WITHOUT_LOCALE_OF(e);
    for (const Whole& d : wholes) {
        const Finished f = run_command(as_sections(d.arguments), e.environment);
        EXPECT_EQ(f.status, 0) << d.name;
        // The double-byte sets share one golden file of their own, because the wider µ and Ω move
        // the columns; the UTF-8 forms share the plain one.
        const std::string file = std::string(d.name) + (e.double_byte ? ".cp932.sections" : ".sections");
        // The golden text is UTF-8 and is converted to the encoding under test before the bytes
        // are compared.
        EXPECT_EQ(f.output, e.written(golden(file))) << d.name;
    }
}

// A table's cell: the column it starts at and its text. Cells stand apart
// by two spaces or more; a value's own spaces are single.
struct Cell {
    // Counted in columns on the terminal and not in bytes, so cells from lines with different
    // characters before them can be compared.
    int column;
    std::string text;
};

// Skips spaces, then takes the text up to the next two spaces as one cell. The line \"ab  cd e\"
// gives ab at column 0 and cd e at column 4, the single space staying inside the second cell.
// Positions in the line are bytes, and written_columns turns the part before a cell into columns.
std::vector<Cell> cells_of(std::string_view line, const OutputEncoding& e) {
    std::vector<Cell> cells;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        // Spaces at the end of a line make no cell.
        if (i == line.size()) break;
        size_t end = line.find("  ", i);
        // The last cell has no gap after it and runs to the end of the line.
        if (end == std::string_view::npos) end = line.size();
        cells.push_back({written_columns(e, line.substr(0, i)), std::string(line.substr(i, end - i))});
        i = end;
    }
    return cells;
}

// Every cell of every row starts where a heading does, however wide the
// values: the figures stand in their own column past the widest value.
void expect_columns_line_up(const OutputEncoding& e) {
    // Values far too large or small for a usual prefix make the widest cells, and ordinary ones
    // stand beside them. The positions matter: the code below reads the order from index 3 and the
    // element's option and value from 6 and 7.
    const Arguments extremes[] = {
        {"--butterworth", "--lowpass", "-n", "4", "-f", "1k", "-R", "1e-30"},
        {"--bessel", "--highpass", "-n", "5", "-f", "1k", "-C", "1e-30"},
        {"--chebyshev=2", "--highpass", "-n", "5", "-f", "1e20", "-C", "1e-30", "--series=E24"},
        {"--chebyshev=0.25", "--lowpass", "-n", "3", "-f", "1e-20", "-R", "1e10", "--series=E6"},
        {"--butterworth", "--highpass", "-n", "3", "-f", "100", "-C", "2u2", "--series=E12"},
        {"--bessel", "--lowpass", "-n", "6", "-f", "10", "-R", "100"},
    };
    for (const Arguments& a : extremes) {
        const std::string what = a[6] + " " + a[7];
        const Finished f = run_command(as_sections(a), e.environment);
        // Stops at once on a failure, as there would be no table to take apart.
        ASSERT_EQ(f.status, 0) << what << ": " << described(f);
        std::vector<std::string> lines;
        // Cuts the output at its newlines. Text after the last newline would be left out, so the
        // lines looked at are complete ones.
        for (size_t at = 0, end; (end = f.output.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(f.output.substr(at, end - at));
        // The heading after the title, however many lines that takes.
        std::size_t heading = 0;
        while (heading < lines.size() && !lines[heading].starts_with("Section")) ++heading;
        // Also catches a heading that was not found: heading then equals the number of lines and
        // the comparison fails before lines[heading] is read.
        ASSERT_GT(lines.size(), heading + 2) << what;
        std::vector<int> starts;
        // The heading's own cells set the columns that the rows must keep to.
        for (const Cell& c : cells_of(lines[heading], e)) starts.push_back(c.column);
        // starts[4] is read below, so there must be enough headings for it.
        ASSERT_GE(starts.size(), 6u) << what << ": " << lines[heading];
        int figures = 0;
        // Up to the lines about the whole filter, which start with a word.
        for (size_t i = heading + 1; i < lines.size() && !(!lines[i].empty() && std::isalpha(static_cast<unsigned char>(lines[i][0]))); ++i)
            for (const Cell& c : cells_of(lines[i], e)) {
                // A cell pushed along by a wide value before it starts between two headings and is
                // caught here, with the whole table shown.
                EXPECT_NE(std::find(starts.begin(), starts.end(), c.column), starts.end())
                    << what << ": '" << c.text << "' at column " << c.column << " in\n" << f.output;
                // Counts the f0 labels under the fifth heading, to be set against the number of
                // sections.
                if (c.text == "f0" && c.column == starts[4]) ++figures;
            }
        // Proves that the loop really saw the rows. There is one f0 for each pair of poles, and
        // whole division gives their number: order 5 has 2, the odd pole adding none, and order 6
        // has 3.
        EXPECT_EQ(figures, std::stoi(a[3]) / 2) << what << "\n" << f.output;
    }
}

// The work is in a plain function so that the same check can be called for any encoding; skipping
// has to happen here, in the test's own body.
TEST_P(EncodedCommandLine, TheSectionsColumnsStandPastTheWidestValue) {
    SKIP_WITHOUT_LOCALE_OF(GetParam());
    expect_columns_line_up(GetParam());
}

// Checks just the exit status when writing fails, with the child process set up by hand. The
// message on standard error is the concern of OutputThatCannotBeWrittenIsTold.
TEST(CommandLine, FailedOutputIsNoSuccess) {
    for (const char* format : {"--format=drawing", "--format=sections", "--format=spice", "--format=json"}) {
        // Standard output is a full disk.
        const pid_t pid = fork();
        if (pid == 0) {
            // On Linux a write to /dev/full fails with the error for a full disk, so no real disk
            // has to be filled.
            const int full = open("/dev/full", O_WRONLY);
            // The three standard descriptors must be in place before exec_program, as the new
            // program inherits them.
            dup2(full, 1);
            // Opened for reading and writing because it serves as both standard input, where it
            // gives end of file at once, and standard error.
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 2);
            exec_program(narrow, good_but({format}));
        }
        int raw = 0;
        // Waits for this child before the next is started, and leaves no finished process behind.
        waitpid(pid, &raw, 0);
        // The exit status has a meaning only if the program ended by itself, so WIFEXITED is asked
        // first. A program killed by a signal therefore fails the test too.
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << format << ": " << raw;
    }
}

}  // namespace

// Standard output that cannot be written, a full disk or closed: one line on
// standard error says why, whatever was to be written there.
TEST(CommandLine, OutputThatCannotBeWrittenIsTold) {
    // Pairs a place that cannot be written with the system's text for the error. The empty path
    // stands for a closed standard output, as the label below says, and a write to a closed
    // descriptor gives the second text.
    const struct {
        Redirection output;
        const char* reason;
    } outputs[] = {{{"/dev/full"}, "No space left on device"}, {{""}, "Bad file descriptor"}};
    // Help and version are here as well, since they write to standard output by a way that needs
    // no design. The last argument of each run labels its failures, so the one that sets it apart
    // comes last.
    const Arguments runs[] = {good_but({"--format=drawing"}), good_but({"--format=sections"}),
                              good_but({"--format=spice"}),   good_but({"--format=json"}),
                              good_but({"--format=response"}), {"--help"},
                              {"--version"}};
    for (const auto& o : outputs) {
        for (const Arguments& arguments : runs) {
            const Finished f = run_redirected(o.output, "", narrow, arguments);
            const std::string what = (o.output.path.empty() ? "closed, " : o.output.path + ", ") + arguments.back();
            // Status 1 and not 2: the command line itself was accepted, and a script can tell the
            // two apart.
            EXPECT_EQ(f.status, 1) << what;
            // The whole of standard error is compared, so the failure must be told once, with no
            // hint about --help after it.
            EXPECT_EQ(f.error, "quelvane: cannot write the output: " + std::string(o.reason) + "\n") << what;
        }
    }
}

namespace {

// A word chosen from a list is the same word in any letter case.
TEST(CommandLine, ChoicesTakeAnyLetterCase) {
    // The left side is what is typed and the right side its usual spelling. For --cutoff-at=TABLE
    // the right side leaves the option out, so that pair also shows that table is the default. The
    // JSON format is asked for where the drawing might not show the choice.
    const std::pair<Arguments, Arguments> same[] = {
        {good_but({"--format=BOM"}), good_but({"--format=bom"})},
        {good_but({"--format=Json"}), good_but({"--format=json"})},
        {good_but({"--cutoff-at=3DB", "--format=json"}), good_but({"--cutoff-at=3db", "--format=json"})},
        {good_but({"--cutoff-at=TABLE", "--format=json"}), good_but({"--format=json"})},
        {good_but({"--series=e24", "--format=json"}), good_but({"--series=E24", "--format=json"})},
        {good_but({"--trials=20", "--distribution=Normal", "--format=json"}),
         good_but({"--trials=20", "--distribution=normal", "--format=json"})},
        {{"--chebyshev=0.5DB", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k"},
         {"--chebyshev=0.5", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k"}},
    };
    for (const auto& [written, meant] : same) {
        const Finished a = run_command(written, plain), b = run_command(meant, plain);
        // Without this, two command lines refused alike would both have empty output and pass as
        // equal.
        EXPECT_EQ(a.status, 0) << described(a);
        EXPECT_EQ(a.output, b.output) << written.back();
    }
}

}  // namespace
