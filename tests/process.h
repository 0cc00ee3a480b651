// The built program run the way a person or a script runs it: through pipes
// with no controlling terminal, or on a pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

using Environment = std::vector<std::string>;
using Arguments = std::vector<std::string>;

// The arguments with more after them.
inline Arguments with(Arguments arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}
using namespace std::chrono_literals;

struct Finished {
    std::string output;
    int status;  // exit status, or 128 + signal
    std::string error;  // standard error
};

// How a run ended, for a failure message: status, standard error, and the
// start of the output.
std::string described(const Finished& finished);

// Which build a run starts.
enum class Build {
    under_test,  // binary(), by QUELVANE_TEST_RUNNER when that is set
    native,      // the one built with the tests, run as it is
};

// Feeds input through a pipe, closes it, and collects everything written.
Finished run(std::string_view input, const Environment& environment, const Arguments& arguments = {});

// Standard output as a shell redirects it instead of a pipe: to the file at
// path, opened for writing (`>path`), or closed (`>&-`) when path is empty.
struct Redirection {
    std::string path;
};

// The same with standard output redirected: Finished::output stays empty.
Finished run_redirected(const Redirection& output, std::string_view input, const Environment& environment,
                        const Arguments& arguments = {});

// A command line with nothing on standard input.
Finished run_command(const Arguments& arguments, const Environment& environment = {"LC_ALL=C.UTF-8"});
Finished run_command(Build build, const Arguments& arguments, const Environment& environment = {"LC_ALL=C.UTF-8"});

// Which standard streams are pipes instead of the terminal.
struct Pipes {
    bool input = false, output = false;
};

class Process {
public:
    // Pipes for standard input, output and error, in a session of its own;
    // standard output as redirected instead, when it is.
    static Process piped(const Environment& environment, const Arguments& arguments = {},
                         const std::optional<Redirection>& output = {}, Build build = Build::under_test);
    // A pseudo-terminal of 80 by 25 as controlling terminal and standard
    // streams, except those that are pipes. The program runs in the
    // foreground as a shell runs it; when it ends, the shell reports on the
    // terminal, see After. Standard output of the program alone is
    // redirected, when it is; the shell still reports on the terminal.
    static Process on_terminal(const Environment& environment, Pipes pipes = {}, const Arguments& arguments = {},
                               const std::optional<Redirection>& output = {});

    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    ~Process();

    void send(std::string_view bytes);  // to standard input
    void type(std::string_view bytes);  // on the terminal
    void close_input();

    // Reads output until it holds text after the first `from` bytes; false on
    // timeout or end of output.
    bool wait_for(std::string_view text, std::chrono::milliseconds timeout = 5s, size_t from = 0);
    // Reads whatever arrives within the time.
    void drain(std::chrono::milliseconds time);
    // Reads output until the terminal reads single keys without echo (the
    // program waits for a key, or asks the terminal); false on timeout.
    bool wait_for_raw_mode(std::chrono::milliseconds timeout = 5s);
    bool running();
    // Waits for the end and reads the rest; the exit status of what was
    // started (on a terminal, the shell's: the program's is in After).
    int finish(std::chrono::milliseconds timeout = 5s);

    // What the shell saw after the program ended: its status, the terminal's
    // modes, and the bytes that were left for the shell to read.
    struct After {
        bool reported = false;
        int status = -1;
        bool canonical = false, echo = false;
        std::string left_over;
    };
    After after() const;
    std::string screen() const;  // the terminal's output without the shell's report
    pid_t program() const;       // the foreground process on the terminal

    std::string output;    // standard output: the terminal's, or the pipe's
    std::string terminal_output;
    std::string error;     // standard error, when it is a pipe
    int terminal = -1;  // the pseudo-terminal's controlling side

private:
    Process() = default;
    bool read_some(std::chrono::milliseconds timeout);

    pid_t pid = -1;
    int input = -1;   // writes to standard input
    int output_fd = -1;
    int error_fd = -1;
    int status = -1;
};

// Whether a command is on the PATH (tmux, ngspice, rsvg-convert).
bool have_command(const std::string& name);

// The program under test: the built one, or QUELVANE_TEST_PROGRAM, run by
// QUELVANE_TEST_RUNNER when that is set (wine for a Windows build).
std::string binary();
// Whether that is another build than the native one (a Windows one, say).
bool testing_another_build();

// Replaces the calling (child) process with the program under test.
[[noreturn]] void exec_program(const Environment& environment, const Arguments& arguments = {},
                               Build build = Build::under_test);

}  // namespace test

// Skips a test whose command is missing, with a word on where to get it; in
// CI, whose setup installs it, it must be there.
#define REQUIRE_COMMAND(command, package)                                  \
    if (!test::have_command(command)) {                                    \
        if (std::getenv("CI") != nullptr) FAIL() << command " is missing"; \
        GTEST_SKIP() << "no " command " (Debian package " package ")";     \
    }
