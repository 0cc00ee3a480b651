// The dialogue through a pipe, as a script would drive it: whole transcripts
// and exit statuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "process.h"
#include "texts.h"

namespace {

using namespace test;
using namespace std::string_literals;

// Handed to the runs whose output is compared, so that the encoding and the width setting do not
// hang on the machine's own environment.
const Environment plain = {"LC_ALL=C.UTF-8", "QUELVANE_AMBIWIDTH=2"};

// asked holds one letter for each question the program should print, in order, and a letter comes
// again when an answer is refused. T is the type, K the kind, O the order, P the ripple, C the
// cutoff, R the resistor and N the capacitor; questions turns the letters into the text.
struct Case {
    const char* what;
    std::string input;
    std::string asked;
    const std::string* report;  // null: the input ends before the design is complete
};

// Numbers beyond 16 bits would pass if they were cut short: 65537 would become type 1 and 65538
// order 2, so both must bring the question again. A number ends where it cannot go on: 2.5 gives
// order 2 and leaves .5 for the cutoff, and 1e gives cutoff 1 and leaves an e that costs one
// resistor question. A letter discards the rest of its line, so "abc 2" is a single refusal.
const Case cases[] = {
    {"one answer a line", "1\n1\n2\n1\n10\n", "TKOCR", &report_lowpass_2},
    {"all answers on one line", "1 1 2 1 10", "TKOCR", &report_lowpass_2},
    {"line ends of CR LF", "1\r\n1\r\n2\r\n1\r\n10\r\n", "TKOCR", &report_lowpass_2},
    {"empty lines and blanks", "\n\n 1\n\n\t1\n2\n\n\n1\n  10\n", "TKOCR", &report_lowpass_2},
    {"the worked low-pass", "1 1 7 1 10\n", "TKOCR", &report_lowpass_7},
    {"the worked high-pass", "1\n2\n3\n1\n10\n", "TKOCN", &report_highpass_3},
    {"type 4 then 1", "4\n1\n1\n2\n1\n10\n", "TTKOCR", &report_lowpass_2},
    {"types out of range, beyond 16 bits too", "0 -1 65537 99999999999 1 1 2 1 10", "TTTTTKOCR",
     &report_lowpass_2},
    {"kinds 3 and 4 are refused", "1\n3\n4\n0\n1\n2\n1\n10\n", "TKKKKOCR", &report_lowpass_2},
    {"orders out of range", "1 1 1 11 65538 2 1 10", "TKOOOOCR", &report_lowpass_2},
    {"letters: the rest of the line goes", "x\n1\nabc 2\n1\n2\n1\n10\n", "TTKKOCR", &report_lowpass_2},
    {"NUL and invalid bytes", "\0\xff\xfe\n1 1 2 1 10\n"s, "TTKOCR", &report_lowpass_2},
    {"cutoffs refused", "1 1 2 0 -1 1e39 1e36 1e-50 .\n1 10", "TKOCCCCCCCR", &report_lowpass_2},
    {"inf is not a number", "1 1 2 inf\n1 10\n", "TKOCCR", &report_lowpass_2},
    {"1e leaves the e", "1 1 2 1e\n10\n", "TKOCRR", &report_lowpass_2},
    {"resistors refused", "1 1 2 1 0 -10 1e36\n10\n", "TKOCRRRR", &report_lowpass_2},
    {"capacitors refused", "1 2 3 1 0 1e-40 -3 10", "TKOCNNNN", &report_highpass_3},
    {"a ripple of 5 or 0 is asked again", "3 1 2 5 0 1", "TKOPPPC", nullptr},
    {"2.5: order 2, and .5 answers the cutoff", "1 1 2.5", "TKOCR", nullptr},
    {"1 1 4 answers three questions at once", "1 1 4\n", "TKOC", nullptr},
    {"end at the type question", "", "T", nullptr},
    {"end after blanks", " \n\n\t", "T", nullptr},
    {"end at the kind question", "1", "TK", nullptr},
    {"end at the order question", "1 2\n", "TKO", nullptr},
    {"end at the ripple question", "3 1 2\n", "TKOP", nullptr},
    {"end at the cutoff question", "2 1 10\n", "TKOC", nullptr},
    {"end at the resistor question", "1 1 2 1\n", "TKOCR", nullptr},
    {"end at the capacitor question", "1 2 2 1\n", "TKOCN", nullptr},
    {"end after a letter", "1 x", "TKK", nullptr},
    {"end in the middle of a number", "1 1 2 1 -", "TKOCRR", nullptr},
};

std::string many(size_t count, char c) { return std::string(count, c); }

// The s suffix keeps the bytes after a NUL, which a plain literal would lose on its way into
// std::string. The literal after \xff is split because the digit 1 would otherwise join the hex
// escape. A NUL discards the rest of its line as a letter does: 1 answers the type, the kind is
// asked twice and the input is over.
const Case hostile[] = {
    {"a line of megabytes", many(4 << 20, 'x') + "\n1 1 2 1 10\n", "TTKOCR", &report_lowpass_2},
    {"megabytes of digits", many(4 << 20, '7') + "\n1 1 2 1 10\n", "TTKOCR", &report_lowpass_2},
    {"a cutoff of a million digits", "1 1 2 1" + many(1 << 20, '0') + "\n1 10\n", "TKOCCR", &report_lowpass_2},
    {"a cutoff of a million decimals", "1 1 2 0." + many(1 << 20, '0') + "1\n1 10\n", "TKOCCR",
     &report_lowpass_2},
    {"an exponent of a million digits", "1 1 2 1e" + many(1 << 20, '9') + "\n1 10\n", "TKOCCR",
     &report_lowpass_2},
    {"code page 932 bytes", "\x83\xb6\x81\x60 1\n1 1 2 1 10\n", "TTKOCR", &report_lowpass_2},
    {"invalid UTF-8", "\xc3\x28\xf0\x28\x8c\xbc\n\xff" "1\n1 1 2 1 10\n", "TTTKOCR", &report_lowpass_2},
    {"a NUL after an answer", "1\0 1 2 1 10"s, "TKK", nullptr},
    {"end inside an exponent", "1 1 2 1.5e", "TKOCRR", nullptr},
    {"end after a sign", "1 1 2 +", "TKOCC", nullptr},
};

// An equal element that puts the element values beyond single precision
// (infinite, zero or denormal) is out of range like any other answer.
const Case beyond_single_precision[] = {
    {"low-pass, infinite capacitors", "1 1 2 1e-30 1e-30\n1e10\n", "TKOCRR", &report_lowpass_2_tera},
    {"low-pass, capacitors of zero", "1 1 2 1e30 1e30\n1e-11\n", "TKOCRR", &report_lowpass_2_below_pico},
    {"high-pass, infinite resistors", "1 2 2 1e-30 1e-30\n1e22\n", "TKOCNN", &report_highpass_2_tera},
    {"high-pass, resistors of zero", "1 2 2 1e30 1e30\n0.01\n", "TKOCNN", &report_highpass_2_below_pico},
    {"order 4, and then the input ends", "1\n1\n4\n1e-30\n1e-30\n", "TKOCRR", nullptr},
    {"denormal capacitors", "1 1 2 1e35 0.01", "TKOCRR", nullptr},
};

// A complete design must end in its report with status 0 and nothing on standard error, an
// incomplete one in a single line end with status 1 and the message. The whole output is compared,
// so one question too many or too few fails.
void expect_transcripts(const auto& table) {
    for (const Case& c : table) {
        std::string expected = banner + questions(c.asked);
        if (c.report != nullptr) {
            if (c.asked.find('P') == std::string::npos) expected += "\n\n";
            expected += *c.report;
        } else {
            expected += "\n";
        }
        const Finished run = test::run(c.input, plain);
        // Compared inside EXPECT_TRUE so that a failure prints at most 2000 bytes, not both
        // transcripts in full.
        EXPECT_TRUE(run.output == expected) << c.what << "\n" << run.output.substr(0, 2000);
        EXPECT_EQ(run.status, c.report != nullptr ? 0 : 1) << c.what;
        EXPECT_EQ(run.error, c.report != nullptr ? "" : "quelvane: the input ended before the design was complete\n")
            << c.what;
    }
}

TEST(Dialogue, TranscriptsThroughAPipe) { expect_transcripts(cases); }

TEST(Dialogue, HostileInputEndsInADefinedWay) { expect_transcripts(hostile); }

TEST(Dialogue, ElementValuesBeyondSinglePrecisionAskTheElementAgain) {
    expect_transcripts(beyond_single_precision);
}

TEST(Dialogue, AChebyshevDesignHasNoBlankLinesBeforeTheReport) {
    const Finished run = test::run("3 1 2 2 1 10", plain);
    EXPECT_EQ(run.status, 0);
    const std::string head = banner + questions("TKOPCR");
    // This must stop the test on failure: substr in the next check throws when the output is
    // shorter than head.
    ASSERT_EQ(run.output.substr(0, head.size()), head);
    // The 14 bytes are two line ends, nine blanks and the box corner, which takes three bytes in
    // UTF-8.
    EXPECT_EQ(run.output.substr(head.size(), 14), "\n\n         ┌");
}

TEST(Dialogue, EachQuestionIsOutBeforeItsAnswerIsRead) {
    Process p = Process::piped(plain);
    size_t seen = 0;
    // The answer to the kind already carries the order's digit, but until the line end arrives
    // that 2 could still grow into a longer number. The order question has to be out before then.
    for (const auto& [question, answer] : {std::pair{type_question, "1\n"}, {kind_question, "1 2"},
                                           {order_question, "\n"}, {cutoff_question, "1\n"}}) {
        ASSERT_TRUE(p.wait_for(question, 5s, seen)) << question;
        // Marks how much output had arrived when this question was found; the next wait gets it as
        // its starting point.
        seen = p.output.size();
        p.send(answer);
    }
    ASSERT_TRUE(p.wait_for(resistor_question, 5s, seen));
    p.send("10\n");
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(p.output, banner + questions("TKOCR") + "\n\n" + report_lowpass_2);
}

// Runs the program on a complete design with standard output opened by
// open_output in the child.
template <typename Open>
int status_writing_to(Open open_output) {
    // The result is the raw status from waitpid, not an exit code, so callers take it apart with
    // WIFEXITED and WEXITSTATUS. It is -1 if there was no pipe to begin with.
    int in[2];
    if (pipe(in) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        // If the child kept this write end, its own standard input would never come to an end.
        close(in[1]);
        // What it says there is checked elsewhere.
        dup2(open("/dev/null", O_WRONLY), 2);
        // Runs between fork and exec, so what it does to descriptor 1 and to signals stays in the
        // child.
        open_output();
        exec_program({});
    }
    close(in[0]);
    // The program may have ended at its first failed write before the
    // answers arrive: a write into the closed pipe fails, and that is fine.
    const auto before = signal(SIGPIPE, SIG_IGN);
    const char answers[] = "1 1 7 1 10\n";
    [[maybe_unused]] const ssize_t written = write(in[1], answers, sizeof answers - 1);
    close(in[1]);
    signal(SIGPIPE, before);
    int raw = 0;
    waitpid(pid, &raw, 0);
    return raw;
}

TEST(Dialogue, OutputThatCannotBeWrittenNeverEndsWithSuccess) {
    const int full_disk = status_writing_to([] {
        // /dev/full opens like an ordinary file and fails each write with ENOSPC.
        const int fd = open("/dev/full", O_WRONLY);
        dup2(fd, 1);
    });
    EXPECT_TRUE(WIFEXITED(full_disk) && WEXITSTATUS(full_disk) == 1) << full_disk;

    // Both a death by SIGPIPE and a nonzero exit are accepted here; only a clean exit with 0 is
    // wrong.
    const int reader_gone = status_writing_to([] {
        int out[2];
        if (pipe(out) != 0) _exit(126);
        close(out[0]);
        dup2(out[1], 1);
        // An ignored signal stays ignored across exec, so the default action is set here whatever
        // the test runner had.
        signal(SIGPIPE, SIG_DFL);
    });
    EXPECT_FALSE(WIFEXITED(reader_gone) && WEXITSTATUS(reader_gone) == 0) << reader_gone;

    const int closed = status_writing_to([] { close(1); });
    EXPECT_TRUE(WIFEXITED(closed) && WEXITSTATUS(closed) == 1) << closed;
}

// Output that cannot be written says why, from the first question on, also
// when the input would end there too.
TEST(Dialogue, OutputThatCannotBeWrittenIsTold) {
    // A complete design, one that breaks off after two answers, and no input at all. In the last
    // two the failed write must win over the message that the input ended.
    for (const char* input : {"1 1 7 1 10\n", "1 1", ""}) {
        const Finished full = run_redirected({"/dev/full"}, input, plain);
        EXPECT_EQ(full.status, 1) << input;
        EXPECT_EQ(full.error, "quelvane: cannot write the output: No space left on device\n") << input;
        const Finished closed = run_redirected({""}, input, plain);
        EXPECT_EQ(closed.status, 1) << input;
        EXPECT_EQ(closed.error, "quelvane: cannot write the output: Bad file descriptor\n") << input;
    }
}

}  // namespace
