// The report of every design, in every output mode: its layout, its values,
// and the bytes each kind of terminal gets.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "filter/table.h"
#include "output_encodings.h"
#include "process.h"
#include "texts.h"

namespace {

using namespace test;

const Environment& narrow = utf8_narrow.environment;
const Environment& wide = utf8_wide.environment;

// The tests of the report's bytes in each output mode.
class EncodedReport : public testing::TestWithParam<OutputEncoding> {};

INSTANTIATE_TEST_SUITE_P(Encodings, EncodedReport,
                         testing::Values(utf8_wide, utf8_narrow, utf8_narrow_said, cp932, cp932_narrow_said,
                                         shift_jis),
                         encoding_name);

// A transcript: the banner, the questions asked, the report.
std::string transcript(std::string_view asked, const std::string& report) {
    std::string text = banner + questions(asked);
    // Only a design without the ripple question has the dialogue's two newlines.
    if (asked.find('P') == std::string_view::npos) text += "\n\n";
    return text + report;
}

struct Worked {
    const char* answers;
    std::string transcript;  // plain UTF-8
};

const Worked worked[] = {
    {"1 1 7 1 10\n", transcript("TKOCR", report_lowpass_7)},
    {"1 2 3 1 10\n", transcript("TKOCN", report_highpass_3)},
    {"3 2 8 3 2.5 4.7\n", transcript("TKOPCN", report_highpass_8)},
    {"2 1 10 3.3 22\n", transcript("TKOCR", report_bessel_lowpass_10)},
    {"3 1 10 4 0.001 1500\n", transcript("TKOPCR", report_lowpass_micro_mega)},
    {"3 2 9 4 0.001 0.00159\n", transcript("TKOPCN", report_highpass_giga_tera)},
};

TEST_P(EncodedReport, WorkedExamples) {
    const OutputEncoding& e = GetParam();
    SKIP_WITHOUT_LOCALE_OF(e);
    for (const Worked& w : worked) {
        const std::string expected = e.drawn(w.transcript);
        EXPECT_EQ(run(w.answers, e.environment).output, expected) << w.answers;
        // Plain Shift_JIS has no 0x8791: it writes ≡ as 0x81DF.
        if (e.drawn == to_shift_jis) {
            EXPECT_EQ(expected.find("\x87\x91"), std::string::npos);
        }
    }
}

TEST(Report, TheFilledFormLooksLikeThis) {
    // Two lines written out, so the filled form itself is checked once by eye:
    // every stroke stands in the first of its two columns.
    const std::string report = run("1 1 7 1 10\n", narrow).output;
    EXPECT_NE(report.find("\n                      │              │ ＼  │          │             │ ＼  │ \n"),
              std::string::npos);
    EXPECT_NE(report.find("\n――  10.00K ┬─── 10.00K┴─  10.00K ┬─――┤ + 〉┴─  10.00K ┴─ 10.00K ┬─――┤ + 〉┴─\n"),
              std::string::npos);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

struct Design {
    int type, ripple, kind, order;
    int family() const { return type == 3 ? ripple + 1 : type - 1; }
    std::string answers() const {
        std::string a = std::to_string(type) + " " + std::to_string(kind) + " " + std::to_string(order);
        if (type == 3) a.append(" ").append(std::to_string(ripple));
        return a + (kind == 1 ? " 1 10\n" : " 1 10\n");
    }
    std::string name() const {
        return "family " + std::to_string(family()) + (kind == 1 ? " low" : " high") + "-pass order " +
               std::to_string(order);
    }
};

std::vector<Design> every_design() {
    std::vector<Design> designs;
    for (int family = 0; family < 6; ++family)
        for (int kind = 1; kind <= 2; ++kind)
            for (int order = 2; order <= 10; ++order)
                designs.push_back({family < 2 ? family + 1 : 3, family < 2 ? 0 : family - 1, kind, order});
    return designs;
}

// The report's lines, from the first drawing row to the end.
std::vector<std::string> report_lines(const std::string& transcript) {
    std::vector<std::string> lines = lines_of(transcript);
    while (!lines.empty() && lines.front().find("┌") == std::string::npos &&
           lines.front().find("\x84\xa1") == std::string::npos)
        lines.erase(lines.begin());
    return lines;
}

// Columns every line takes: rows 1 to 3, rows 4 to 6, then the table.
std::vector<int> expected_widths(int n) {
    const int wide = n % 2 == 1 ? (n >= 5 ? 76 : 45) : (n >= 4 ? 63 : 32);
    std::vector<int> widths = {wide, wide, wide, wide - 1, wide - 1, wide - 1};
    if (n > 5) {
        widths.push_back(43);
        for (int i = 5 + n % 2; i <= n; i += 2) widths.push_back(42);
    }
    widths.push_back(n <= 3 ? 1 : 0);
    return widths;
}

// Every line as wide as the design's, both on the terminal of the mode and
// in plain UTF-8 on a terminal that draws ambiguous characters wide, and the
// same text in both.
class ReportBesidePlainUtf8 : public testing::TestWithParam<OutputEncoding> {};

INSTANTIATE_TEST_SUITE_P(Encodings, ReportBesidePlainUtf8, testing::Values(utf8_narrow, cp932, shift_jis),
                         encoding_name);

TEST_P(ReportBesidePlainUtf8, EveryDesignHasTheLayout) {
    const OutputEncoding& e = GetParam();
    SKIP_WITHOUT_LOCALE_OF(e);
    for (const Design& d : every_design()) {
        const Finished bytes_run = run(d.answers(), e.environment), plain_run = run(d.answers(), wide);
        const std::vector<std::string> bytes = report_lines(bytes_run.output);
        const std::vector<std::string> plain = report_lines(plain_run.output);
        const std::vector<int> widths = expected_widths(d.order);
        ASSERT_EQ(bytes.size(), widths.size()) << d.name() << ": " << described(bytes_run);
        ASSERT_EQ(plain.size(), widths.size()) << d.name() << ": " << described(plain_run);
        for (size_t i = 0; i < widths.size(); ++i) {
            EXPECT_EQ(drawn_columns(utf8_wide, plain[i]), widths[i]) << d.name() << ", line " << i + 1;
            EXPECT_EQ(drawn_columns(e, bytes[i]), widths[i]) << d.name() << ", line " << i + 1;
            EXPECT_EQ(e.drawn(plain[i]), bytes[i]) << d.name() << ", line " << i + 1;
        }
    }
}

// The element value of the design, from the table entry and the answers
// (1 kHz and 10 kΩ or 10 nF), to better than single precision.
double element(const Design& d, int i) {
    const double entry = quelvane::fd[d.family()][d.order][i];
    const double denominator = 1000 * 2 * std::numbers::pi * (d.kind == 1 ? 10e3 : 10e-9);
    return (d.kind == 1 ? entry : 1 / entry) / denominator;
}

double prefix(char letter) {
    switch (letter) {
        case 'p': return 1e-12;
        case 'n': return 1e-9;
        case 'u': return 1e-6;
        case 'm': return 1e-3;
        case 'K': return 1e3;
        case 'M': return 1e6;
        case 'G': return 1e9;
        case 'T': return 1e12;
        default: return 1;
    }
}

struct Printed {
    double value;
    double half_unit;  // of the last printed decimal
};

std::vector<Printed> values_in(const std::string& line) {
    static const std::regex field(R"(([0-9]+\.[0-9][0-9])([pnumKMGT ]))");
    std::vector<Printed> values;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), field); it != std::sregex_iterator(); ++it) {
        const double scale = prefix((*it)[2].str()[0]);
        values.push_back({std::stod((*it)[1].str()) * scale, 0.005 * scale});
    }
    return values;
}

void expect_elements(const Design& d, const std::string& line, std::vector<int> indices, const char* row) {
    const std::vector<Printed> printed = values_in(line);
    ASSERT_EQ(printed.size(), indices.size()) << d.name() << ", " << row << ": " << line;
    for (size_t j = 0; j < indices.size(); ++j) {
        const double expected = indices[j] == 0 ? (d.kind == 1 ? 10e3 : 10e-9) : element(d, indices[j]);
        EXPECT_NEAR(printed[j].value, expected, printed[j].half_unit * 1.0001)
            << d.name() << ", " << row << ", element " << indices[j];
    }
}

TEST(Report, EveryValueReadsBackToItsElement) {
    for (const Design& d : every_design()) {
        const Finished finished = run(d.answers(), wide);
        const std::vector<std::string> lines = report_lines(finished.output);
        ASSERT_GE(lines.size(), 6u) << d.name() << ": " << described(finished);
        const int n = d.order;
        const bool odd = n % 2 == 1;
        // Element 0 stands for the equal element.
        std::vector<int> feedback = {odd ? 2 : 1}, shunts, series(odd ? 3 : 2, 0);
        if (odd) shunts = {1, 3};
        else shunts = {2};
        if (n > 3) {
            feedback.push_back(odd ? 4 : 3);
            shunts.push_back(odd ? 5 : 4);
            series.insert(series.end(), {0, 0});
        }
        expect_elements(d, lines[0], feedback, "feedback row");
        expect_elements(d, lines[2], series, "signal row");
        expect_elements(d, lines[3], shunts, "shunt row");
        size_t line = 7;
        for (int i = 5 + n % 2; i <= n; i += 2, ++line) {
            ASSERT_LT(line, lines.size()) << d.name();
            EXPECT_EQ(lines[line].substr(0, 11), "        n=" + std::to_string(i)) << d.name();
            expect_elements(d, lines[line], {i, i + 1}, "section table");
        }
    }
}

TEST(Report, TheTableHeadingNamesTheElements) {
    const std::string low = run("2 1 6 1 10", wide).output;
    const std::string high = run("2 2 6 1 10", wide).output;
    EXPECT_NE(low.find("\n     After stage     Feedback C    Shunt C \n"), std::string::npos);
    EXPECT_NE(high.find("\n     After stage     Feedback R    Shunt R \n"), std::string::npos);
}

TEST(Report, ExtremeAnswersGiveAReportWithinSinglePrecisionOnly) {
    // Element values beyond single precision are no report: the element is
    // asked again, here until the input ends.
    const Finished tiny = run("1 1 2 3e35 3e35", wide);
    EXPECT_EQ(tiny.status, 1);
    EXPECT_EQ(tiny.output.find("  0.00 "), std::string::npos);
    const Finished huge = run("1 2 2 1e-30 1e-30", wide);
    EXPECT_EQ(huge.status, 1);
    EXPECT_EQ(huge.output.find("   inf "), std::string::npos);
    // A mantissa that rounds up to 1000.00 widens its line by one column.
    const Finished wider = run("1 1 2 1 999.996\n", wide);
    EXPECT_NE(wider.output.find("\n─1000.00K┴ 1000.00K ┬―┤+ 〉┴\n"), std::string::npos) << wider.output;
}

}  // namespace
