// The built program run the way a person or a script runs it: through pipes
// with no controlling terminal, or on a pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace test {

using Environment = std::vector<std::string>;
using namespace std::chrono_literals;

struct Finished {
    std::string output;
    int status;  // exit status, or 128 + signal
};

// Feeds input through a pipe, closes it, and collects everything written.
Finished run(std::string_view input, const Environment& environment);

class Process {
public:
    // Pipes for standard input and output, in a session of its own.
    static Process piped(const Environment& environment);
    // A pseudo-terminal of 80 by 25 as controlling terminal and all three
    // standard streams, unless stdin_from is given (a pipe to feed instead).
    static Process on_terminal(const Environment& environment, bool stdin_from_pipe = false);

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
    bool running();
    int finish(std::chrono::milliseconds timeout = 5s);

    std::string output;
    int terminal = -1;  // the pseudo-terminal's controlling side

private:
    Process() = default;
    bool read_some(std::chrono::milliseconds timeout);

    pid_t pid = -1;
    int input = -1;   // writes to standard input
    int output_fd = -1;
    int status = -1;
};

std::string binary();

}  // namespace test
