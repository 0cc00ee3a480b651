// The program at a real (pseudo) terminal, driven the way a person drives it:
// answers typed after their questions, line editing, the final key, signals,
// and a terminal asked how wide it draws ambiguous characters.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <regex>
#include <string>

#include "encodings.h"
#include "process.h"
#include "texts.h"

namespace {

using namespace test;

const Environment wide = {"LC_ALL=C.UTF-8", "QUELVANE_AMBIWIDTH=2"};
const Environment asking = {"LC_ALL=C.UTF-8", "TERM=xterm"};

// The terminal turns each line end the program writes into CR LF.
std::string on_screen(std::string text) { return std::regex_replace(text, std::regex("\n"), "\r\n"); }

void expect_restored(const Process& p, int status) {
    const Process::After after = p.after();
    ASSERT_TRUE(after.reported) << p.output;
    EXPECT_EQ(after.status, status);
    EXPECT_TRUE(after.canonical);
    EXPECT_TRUE(after.echo);
    EXPECT_EQ(after.left_over, "");
}

// A key pressed once the program waits for it (one pressed earlier is typed
// ahead, and thrown away).
void press_key(Process& p, std::string_view key) {
    ASSERT_TRUE(p.wait_for_raw_mode());
    p.type(key);
}

// Still waiting a while after keys that must not end the wait: a key that
// ended it would have ended the program within a few milliseconds.
void expect_still_waiting(Process& p) {
    p.drain(400ms);
    EXPECT_TRUE(p.running());
    EXPECT_FALSE(p.after().reported);
}

TEST(Terminal, EachAnswerTypedAfterItsQuestion) {
    Process p = Process::on_terminal(wide);
    std::string expected = on_screen(banner);
    const std::pair<std::string, std::string> steps[] = {
        {type_question, "1"}, {kind_question, "1"}, {order_question, "2"}, {cutoff_question, "1"}};
    for (const auto& [question, answer] : steps) {
        ASSERT_TRUE(p.wait_for(on_screen(question))) << question;
        p.type(answer + "\r");
        expected += on_screen(question) + answer + "\r\n";
    }
    ASSERT_TRUE(p.wait_for(on_screen(resistor_question)));
    // Typed ahead of the report: it must not count as the final key.
    p.type("10\rxyz");
    expected += on_screen(resistor_question) + "10\r\nxyz" + on_screen("\n\n" + report_lowpass_2);
    ASSERT_TRUE(p.wait_for(on_screen(report_lowpass_2)));
    press_key(p, "k");
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(p.screen(), expected);
    expect_restored(p, 0);
}

TEST(Terminal, BackspaceEditsTheAnswer) {
    Process p = Process::on_terminal(wide);
    ASSERT_TRUE(p.wait_for(on_screen(type_question)));
    p.type("5\x7f");
    p.type("1\r");
    ASSERT_TRUE(p.wait_for(on_screen(kind_question)));
    p.type("1 2 1 1\x7f" "10\r");
    ASSERT_TRUE(p.wait_for(on_screen(report_lowpass_2)));
    press_key(p, " ");
    EXPECT_EQ(p.finish(), 0);
    const std::string screen = p.screen();
    EXPECT_NE(screen.find(on_screen(type_question) + "5\b \b1\r\n" + on_screen(kind_question)), std::string::npos);
    EXPECT_EQ(screen.find(type_question), screen.rfind(type_question));  // asked once
    expect_restored(p, 0);
}

TEST(Terminal, AllAnswersOnOneLineAndKeysWithoutACharacterIgnored) {
    Process p = Process::on_terminal(wide);
    ASSERT_TRUE(p.wait_for(on_screen(type_question)));
    p.type("1 1 7 1 10\r");
    ASSERT_TRUE(p.wait_for(on_screen(report_lowpass_7)));
    // Up, F5 and Home, one after another: none of them is the key.
    for (const char* key : {"\x1b[A", "\x1b[15~", "\x1b[H"}) {
        press_key(p, key);
        expect_still_waiting(p);
    }
    p.type("q");
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(p.screen(), on_screen(banner + type_question) + "1 1 7 1 10\r\n" +
                              on_screen(kind_question + order_question + cutoff_question + resistor_question +
                                        "\n\n" + report_lowpass_7));
    expect_restored(p, 0);  // nothing of the keys is left for the shell
}

TEST(Terminal, KeysThatEndTheWait) {
    for (const char* key : {"\x1b", "\x1bx", "\r", "\t", "\x7f", "\xc3\xa9"}) {
        Process p = Process::on_terminal(wide);
        ASSERT_TRUE(p.wait_for(on_screen(type_question)));
        p.type("1 2 3 1 10\r");
        ASSERT_TRUE(p.wait_for(on_screen(report_highpass_3)));
        press_key(p, key);
        EXPECT_EQ(p.finish(), 0);
        expect_restored(p, 0);
    }
}

TEST(Terminal, CtrlCAtAQuestionEndsTheProgram) {
    Process p = Process::on_terminal(wide);
    ASSERT_TRUE(p.wait_for(on_screen(type_question)));
    p.type("1\r");
    ASSERT_TRUE(p.wait_for(on_screen(kind_question)));
    p.type("\x03");
    EXPECT_EQ(p.finish(), 0);
    expect_restored(p, 128 + SIGINT);
}

TEST(Terminal, CtrlDAtAQuestionEndsTheInput) {
    Process p = Process::on_terminal(wide);
    ASSERT_TRUE(p.wait_for(on_screen(type_question)));
    p.type("1 1\r");
    ASSERT_TRUE(p.wait_for(on_screen(order_question)));
    p.type("\x04");
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(p.screen(), on_screen(banner + type_question) + "1 1\r\n" +
                              on_screen(kind_question + order_question + "\n" +
                                        "quelvane: the input ended before the design was complete\n"));
    expect_restored(p, 1);
}

struct Ending {
    const char* what;
    int signal_number;  // sent to the program; 0: Ctrl-C typed
};

TEST(Terminal, EveryWayOutOfTheKeyWaitRestoresTheTerminal) {
    for (const Ending e : {Ending{"Ctrl-C", 0}, Ending{"SIGTERM", SIGTERM}, Ending{"SIGHUP", SIGHUP}}) {
        Process p = Process::on_terminal(wide);
        ASSERT_TRUE(p.wait_for(on_screen(type_question))) << e.what;
        p.type("1 1 2 1 10\r");
        ASSERT_TRUE(p.wait_for(on_screen(report_lowpass_2))) << e.what;
        ASSERT_TRUE(p.wait_for_raw_mode()) << e.what;
        if (e.signal_number == 0) {
            p.type("\x03");
        } else {
            kill(p.program(), e.signal_number);
        }
        EXPECT_EQ(p.finish(), 0) << e.what;
        expect_restored(p, 128 + (e.signal_number == 0 ? SIGINT : e.signal_number));
    }
}

TEST(Terminal, AnswersFromAPipeAndTheKeyFromTheTerminal) {
    Process p = Process::on_terminal(wide, {.input = true});
    p.send("1 1 2 1 10\n");
    p.close_input();
    const std::string transcript = banner + type_question + kind_question + order_question + cutoff_question +
                                   resistor_question + "\n\n" + report_lowpass_2;
    ASSERT_TRUE(p.wait_for(on_screen(report_lowpass_2)));
    press_key(p, "q");
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(p.screen(), on_screen(transcript));
    expect_restored(p, 0);
}

// The probe: where is the cursor, a box-drawing character, where is it now;
// then back to where it was, erasing only what was drawn.
const std::string where = "\x1b[6n";
const std::string drawn = "─\x1b[6n";

struct Answering {
    const char* what;
    std::string first, second;  // the terminal's reports; empty: it never answers
    std::string back;           // how the program goes back and erases
    bool filled;
};

TEST(Terminal, AsksTheTerminalHowWideItDraws) {
    const Answering terminals[] = {
        {"narrow", "\x1b[7;1R", "\x1b[7;2R", "\x1b[7;1H\x1b[1X", true},
        {"wide", "\x1b[7;1R", "\x1b[7;3R", "\x1b[7;1H\x1b[2X", false},
        {"wide, after text on the line", "\x1b[3;7R", "\x1b[3;9R", "\x1b[3;7H\x1b[2X", false},
        {"narrow, after text on the line", "\x1b[3;7R", "\x1b[3;8R", "\x1b[3;7H\x1b[1X", true},
        {"wrapped at the last column", "\x1b[3;80R", "\x1b[4;3R", "\x1b[3;80H\x1b[2X", true},
        {"silent", "", "", "", true},
        {"silent after the first answer", "\x1b[7;1R", "", "\x1b[7;1H\x1b[2X", true},
    };
    for (const Answering& t : terminals) {
        Process p = Process::on_terminal(asking);
        ASSERT_TRUE(p.wait_for(where)) << t.what;
        std::string probe = where;
        if (!t.first.empty()) {
            p.type(t.first);
            ASSERT_TRUE(p.wait_for(where + drawn)) << t.what;
            if (!t.second.empty()) p.type(t.second);
            probe += drawn + t.back;
        }
        // Silence ends the wait too, after a moment.
        ASSERT_TRUE(p.wait_for(on_screen(type_question))) << t.what;
        p.type("1 1 7 1 10\r");
        const std::string report = t.filled ? filled(report_lowpass_7) : report_lowpass_7;
        ASSERT_TRUE(p.wait_for(on_screen(report))) << t.what;
        press_key(p, "k");
        EXPECT_EQ(p.finish(), 0);
        EXPECT_TRUE(p.screen().starts_with(probe + on_screen(banner))) << t.what << "\n" << p.screen().substr(0, 60);
        expect_restored(p, 0);
    }
}

TEST(Terminal, NoTerminalThatCannotAnswerIsAsked) {
    for (const Environment& e : {Environment{"LC_ALL=C.UTF-8"}, Environment{"LC_ALL=C.UTF-8", "TERM="},
                                 Environment{"LC_ALL=C.UTF-8", "TERM=dumb"}}) {
        Process p = Process::on_terminal(e);
        ASSERT_TRUE(p.wait_for(on_screen(banner + type_question))) << e.back();
        EXPECT_TRUE(p.output.starts_with(on_screen(banner))) << e.back();  // at once, nothing asked
        p.type("1 1 7 1 10\r");
        ASSERT_TRUE(p.wait_for(on_screen(filled(report_lowpass_7)))) << e.back();
        press_key(p, "k");
        EXPECT_EQ(p.finish(), 0);
        expect_restored(p, 0);
    }
}

TEST(Terminal, KeysTypedDuringTheProbeAreShownAndKeptAsInput) {
    Process p = Process::on_terminal(asking);
    ASSERT_TRUE(p.wait_for(where));
    p.type("1 \x1b[7;1R");
    ASSERT_TRUE(p.wait_for(where + drawn));
    p.type("1\x1b[7;3R");
    // "1 1" answers the type before anything is typed at it; the kind may
    // still go on with digits.
    ASSERT_TRUE(p.wait_for(on_screen(type_question + kind_question)));
    p.type(" 7 1 10\r");
    ASSERT_TRUE(p.wait_for(on_screen(report_lowpass_7)));  // wide: the reply was read
    press_key(p, "k");
    EXPECT_EQ(p.finish(), 0);
    const std::string screen = p.screen();
    EXPECT_TRUE(screen.starts_with(where + drawn + "\x1b[7;1H\x1b[2X" + "1 1" + on_screen(banner + type_question + kind_question) +
                                   " 7 1 10\r\n" + on_screen(order_question + cutoff_question + resistor_question)))
        << screen;
    expect_restored(p, 0);
}

TEST(Terminal, AReplyAfterTheWaitIsNotAnAnswer) {
    Process p = Process::on_terminal(asking);
    ASSERT_TRUE(p.wait_for(where));
    ASSERT_TRUE(p.wait_for(on_screen(type_question)));
    p.type("\x1b[7;3R");
    p.type("1 1 2 1 10\r");
    ASSERT_TRUE(p.wait_for(on_screen(filled(report_lowpass_2))));
    press_key(p, "k");
    EXPECT_EQ(p.finish(), 0);
    const std::string screen = p.screen();
    EXPECT_EQ(screen.find(type_question), screen.rfind(type_question));
    expect_restored(p, 0);
}

TEST(Terminal, NothingIsAskedWhenOutputIsNotTheTerminal) {
    Process p = Process::on_terminal(asking, {.input = true, .output = true});
    p.send("1 1 2 1 10\n");
    p.close_input();
    ASSERT_TRUE(p.wait_for(filled(report_lowpass_2)));
    EXPECT_EQ(p.output.find("\x1b"), std::string::npos);
    EXPECT_EQ(p.terminal_output.find("\x1b[6n"), std::string::npos);
    press_key(p, "k");
    EXPECT_EQ(p.finish(), 0);
    expect_restored(p, 0);
}

TEST(Terminal, ACommandLineAsksNothingAndWaitsForNoKey) {
    const Arguments drawing = {"--butterworth", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"};
    // The drawing asks the terminal how wide it draws, as the dialogue does.
    Process p = Process::on_terminal(asking, {}, drawing);
    ASSERT_TRUE(p.wait_for(where));
    p.type("\x1b[7;1R");
    ASSERT_TRUE(p.wait_for(where + drawn));
    p.type("\x1b[7;3R");
    EXPECT_EQ(p.finish(), 0);
    EXPECT_EQ(p.screen(), where + drawn + "\x1b[7;1H\x1b[2X" + on_screen(report_lowpass_7.substr(2)));
    expect_restored(p, 0);
    // A netlist is ASCII: nothing to ask.
    Arguments spice = drawing;
    spice.push_back("--format=spice");
    Process q = Process::on_terminal(asking, {}, spice);
    EXPECT_EQ(q.finish(), 0);
    EXPECT_TRUE(q.screen().starts_with("quelvane: Butterworth low-pass")) << q.screen().substr(0, 80);
    expect_restored(q, 0);
}

// Closed standard output stays closed: the terminal the program opens for
// itself does not take its place.
TEST(Terminal, AClosedOutputIsNotTheTerminal) {
    const Arguments drawing = {"--butterworth", "--lowpass", "-n", "7", "-f", "1k", "-R", "10k"};
    for (const Arguments& arguments : {Arguments{}, drawing}) {
        Process p = Process::on_terminal(asking, {}, arguments, Redirection{});
        EXPECT_EQ(p.finish(), 0);
        EXPECT_EQ(p.screen(), "quelvane: cannot write the output: Bad file descriptor\r\n")
            << arguments.size();
        expect_restored(p, 1);
    }
}

}  // namespace

namespace {

// A long run tells how far it has come on standard error, when that is a
// terminal, and clears the line before it ends; a pipe gets none of it.
TEST(Terminal, ALongRunShowsItsProgressOnTheTerminalOnly) {
    const Arguments long_run = {"--butterworth", "--lowpass", "-n", "2", "-f", "1k", "-R", "10k",
                                "--trials=2000000", "--threads=1", "--format=json"};
    Process p = Process::on_terminal(asking, {.output = true}, long_run);
    // Long enough for a progress line on a fast machine; under the
    // sanitizers it takes minutes.
    EXPECT_EQ(p.finish(300s), 0);
    // What the program wrote on the terminal, before the shell's report.
    std::string shown = p.terminal_output.substr(0, p.terminal_output.find("\n<<status="));
    if (shown.ends_with("\r")) shown.pop_back();
    EXPECT_TRUE(shown.starts_with("\rquelvane: ")) << shown;
    EXPECT_NE(shown.find(" % done\rquelvane: "), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with(" % done\r                        \r")) << shown;
    EXPECT_TRUE(p.output.starts_with("{")) << p.output.substr(0, 40);
    Process piped = Process::piped({"LC_ALL=C.UTF-8"}, long_run, std::nullopt, Build::under_test);
    piped.close_input();
    EXPECT_EQ(piped.finish(300s), 0);
    EXPECT_EQ(piped.error, "");
    EXPECT_EQ(piped.output, p.output);
}

}  // namespace
