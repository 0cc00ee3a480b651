/*
 * Starts a program in a child process, feeds it input, gathers what it writes and tells how it
 * ended. With pipes the child is the program itself; on a pseudo-terminal it is a small shell that
 * runs the program as a foreground job and writes a report line, which after() parses back.
 * Waiting, sending and finishing all read through read_some, which keeps the program from stalling
 * on a full pipe. A negative status means the child is not yet reaped, and a descriptor of -1 is
 * closed or was not opened. The run functions join the steps: start, send, close the input,
 * finish.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <stdexcept>

namespace test {

namespace {

// A program that stops reading must not end the tests that feed it.
const bool sigpipe_ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;

// An exit status stands as it is; death by a signal becomes 128 plus its number, as shells have
// it, so SIGKILL (9) gives 137.
int decode(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

void put(int fd, const std::string& text) {
    // _exit, not exit: the child is a copy of the test process and must not run its exit handlers
    // or flush its copied buffers.
    if (write(fd, text.data(), text.size()) < 0) _exit(125);
}

// In the child, before the program starts.
void redirect_output(const Redirection& output) {
    // An empty path asks for no standard output at all: the program starts with descriptor 1
    // closed.
    if (output.path.empty()) {
        close(STDOUT_FILENO);
        return;
    }
    const int fd = open(output.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) _exit(126);
    // If descriptor 1 was free, open may have returned it already; closing it then would undo the
    // redirection.
    if (fd != STDOUT_FILENO) {
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }
}

// Runs the program in the foreground of the terminal on standard input, as
// a shell with job control does, then reports on the terminal how it ended
// and what it left behind.
[[noreturn]] void shell(const Environment& environment, const Arguments& arguments, int program_input,
                        int program_output, const std::optional<Redirection>& output) {
    // Once the program has the foreground, this shell is a background process, and its tcsetpgrp
    // below would stop it with SIGTTOU. The child needs the same protection until it has taken the
    // terminal, then restores the default, since an ignored signal stays ignored across exec.
    signal(SIGTTOU, SIG_IGN);
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        // Only now may standard input be replaced: tcsetpgrp above needs it to be the terminal.
        if (program_input >= 0) dup2(program_input, 0);
        if (program_output >= 0) dup2(program_output, 1);
        if (output) redirect_output(*output);
        exec_program(environment, arguments);
    }
    // Parent and child both set the group and the foreground, so it does not matter which of them
    // runs first.
    setpgid(child, child);
    tcsetpgrp(STDIN_FILENO, child);
    int raw = 0;
    waitpid(child, &raw, 0);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    // The modes are taken before anything here changes them, so the report shows what the program
    // left behind.
    termios modes{};
    tcgetattr(STDIN_FILENO, &modes);
    const bool canonical = (modes.c_lflag & ICANON) != 0, echo = (modes.c_lflag & ECHO) != 0;
    termios peek = modes;
    // Without canonical mode, typed bytes that no newline has followed can be read too. VMIN 0
    // with VTIME 3 lets the read give up after three tenths of a second when nothing is left.
    peek.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    peek.c_cc[VMIN] = 0;
    peek.c_cc[VTIME] = 3;
    tcsetattr(STDIN_FILENO, TCSANOW, &peek);
    char left[64];
    const ssize_t n = read(STDIN_FILENO, left, sizeof left);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    std::string hex;
    for (ssize_t i = 0; i < n; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(left[i]));
        hex += byte;
    }
    // For a program that exits with 0 and leaves "a" and a newline unread in a terminal with its
    // usual modes: status=0 canonical=1 echo=1 left=610a. The form must agree with report_pattern.
    put(STDOUT_FILENO, "\n<<status=" + std::to_string(decode(raw)) + " canonical=" + std::to_string(canonical) +
                           " echo=" + std::to_string(echo) + " left=" + hex + ">>\n");
    _exit(0);
}

// The carriage returns are optional because a terminal normally turns each newline written into CR
// LF.
const std::regex report_pattern(R"(\r?\n<<status=(\d+) canonical=(\d) echo=(\d) left=([0-9a-f]*)>>\r?\n)");

}  // namespace

bool have_command(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string binary() {
    const char* other = std::getenv("QUELVANE_TEST_PROGRAM");
    return other != nullptr ? other : QUELVANE_BINARY;
}

bool testing_another_build() { return binary() != QUELVANE_BINARY; }

// Replaces the calling process, so it belongs in a forked child; if the program cannot be started,
// the child ends with 127. The program sees just the given environment, plus the few named
// variables when a runner is used.
void exec_program(const Environment& environment, const Arguments& arguments, Build build) {
    std::vector<std::string> variables = environment;
    std::vector<std::string> words;
    const char* runner = build == Build::native ? nullptr : std::getenv("QUELVANE_TEST_RUNNER");
    if (runner != nullptr) {
        // The runner (wine, say) needs its own settings from the tests' environment.
        words.push_back(runner);
        for (const char* name : {"PATH", "HOME", "USER", "TMPDIR", "WINEPREFIX", "WINEDEBUG", "WINESERVER"})
            if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
    }
    words.push_back(build == Build::native ? QUELVANE_BINARY : binary());
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These hold pointers into the strings of variables and words, so neither vector may change
    // from here on.
    std::vector<char*> env, argv;
    for (std::string& v : variables) env.push_back(v.data());
    env.push_back(nullptr);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (words.size() > 1) {
        // execvpe looks the runner up on the PATH given to it.
        environ = env.data();
        execvp(argv[0], argv.data());
    } else {
        execve(argv[0], argv.data(), env.data());
    }
    _exit(127);
}

Process Process::piped(const Environment& environment, const Arguments& arguments,
                       const std::optional<Redirection>& output, Build build) {
    // With a redirection no output pipe is made: out stays at -1, and so does output_fd in the
    // parent.
    int in[2], out[2] = {-1, -1}, err[2];
    if (pipe(in) != 0 || (!output && pipe(out) != 0) || pipe(err) != 0) throw std::runtime_error("pipe");
    Process p;
    p.pid = fork();
    if (p.pid == 0) {
        // A new session has no controlling terminal, so the program cannot reach the one the tests
        // were started from.
        setsid();
        dup2(in[0], 0);
        if (output) {
            redirect_output(*output);
        } else {
            dup2(out[1], 1);
        }
        dup2(err[1], 2);
        // The program must not keep the write end of its own input, or it would never see that
        // input end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd > STDERR_FILENO) close(fd);
        exec_program(environment, arguments, build);
    }
    // The parent gives up the child's ends; otherwise reading the output and errors would never
    // come to an end.
    close(in[0]);
    if (out[1] >= 0) close(out[1]);
    close(err[1]);
    p.input = in[1];
    p.output_fd = out[0];
    p.error_fd = err[0];
    // A full pipe then makes write fail with EAGAIN, which send answers by reading.
    fcntl(p.input, F_SETFL, O_NONBLOCK);
    return p;
}

Process Process::on_terminal(const Environment& environment, Pipes pipes, const Arguments& arguments,
                             const std::optional<Redirection>& output) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (pipes.input && pipe(in) != 0) throw std::runtime_error("pipe");
    if (pipes.output && pipe(out) != 0) throw std::runtime_error("pipe");
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    Process p;
    // The pid is that of the shell, not of the program, which the shell forks in turn. The
    // terminal is the controlling side; the child has the other side as its standard streams.
    p.pid = forkpty(&p.terminal, nullptr, nullptr, &size);
    if (p.pid == 0) {
        if (in[1] >= 0) close(in[1]);
        if (out[0] >= 0) close(out[0]);
        shell(environment, arguments, in[0], out[1], output);
    }
    if (in[0] >= 0) close(in[0]);
    if (out[1] >= 0) close(out[1]);
    p.input = in[1];
    // Without an output pipe, output_fd and terminal are the same descriptor, which the closing
    // code has to allow for.
    p.output_fd = pipes.output ? out[0] : p.terminal;
    return p;
}

Process::Process(Process&& other) noexcept
    : output(std::move(other.output)), terminal_output(std::move(other.terminal_output)),
      error(std::move(other.error)), terminal(other.terminal), pid(other.pid), input(other.input),
      output_fd(other.output_fd), error_fd(other.error_fd), status(other.status) {
    // The source is left with nothing to kill or close, so its destructor does no harm to the
    // process moved here.
    other.pid = -1;
    other.input = other.output_fd = other.error_fd = other.terminal = -1;
}

Process::~Process() {
    if (pid > 0 && status < 0) {
        kill(pid, SIGKILL);
        // The program on a terminal has a process group of its own, which killing the shell's pid
        // alone does not reach.
        if (terminal >= 0) {
            const pid_t foreground = tcgetpgrp(terminal);
            if (foreground > 0) kill(-foreground, SIGKILL);
        }
        waitpid(pid, nullptr, 0);
    }
    if (input >= 0) close(input);
    if (output_fd >= 0 && output_fd != terminal) close(output_fd);
    if (error_fd >= 0) close(error_fd);
    if (terminal >= 0) close(terminal);
}

// Writes to the input pipe if it is open, else to the terminal, and goes on after partial writes
// until all is taken.
void Process::send(std::string_view bytes) {
    const int fd = input >= 0 ? input : terminal;
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            read_some(10ms);  // the program may be waiting for us to read
        } else {
            return;  // it stopped reading
        }
    }
}

void Process::type(std::string_view bytes) {
    if (write(terminal, bytes.data(), bytes.size()) < 0) throw std::runtime_error("type");
}

void Process::close_input() {
    if (input >= 0) close(input);
    input = -1;
}

// Waits for the first stream with something to give, then reads once from each one ready. True
// only if bytes came: a timeout, no open stream or a mere end of stream all give false.
bool Process::read_some(std::chrono::milliseconds timeout) {
    pollfd fds[3];
    int count = 0;
    if (output_fd >= 0) fds[count++] = {output_fd, POLLIN, 0};
    if (error_fd >= 0) fds[count++] = {error_fd, POLLIN, 0};
    if (terminal >= 0 && terminal != output_fd) fds[count++] = {terminal, POLLIN, 0};
    if (count == 0 || poll(fds, static_cast<nfds_t>(count), static_cast<int>(timeout.count())) <= 0) return false;
    bool got = false;
    for (int i = 0; i < count; ++i) {
        // poll reports a hang-up without being asked, so a closed stream also gets as far as the
        // read below.
        if (fds[i].revents == 0) continue;
        char buffer[65536];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        std::string& into = fds[i].fd == output_fd ? output : fds[i].fd == error_fd ? error : terminal_output;
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            got = true;
            continue;
        }
        // The end of a pipe, or of every user of the terminal.
        if (fds[i].fd != terminal) close(fds[i].fd);
        // When the terminal is also the output, both members are cleared but the descriptor is
        // closed once, in the last branch.
        if (fds[i].fd == output_fd) output_fd = -1;
        if (fds[i].fd == error_fd) error_fd = -1;
        if (fds[i].fd == terminal) {
            close(terminal);
            terminal = -1;
        }
    }
    return got;
}

// Looks before it reads, so text that has already arrived succeeds at once. Each search starts
// again at from, so text split between two reads is found.
bool Process::wait_for(std::string_view text, std::chrono::milliseconds timeout, size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output.find(text, from) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (output_fd < 0 && terminal < 0)) return false;
        read_some(left);
    }
    return true;
}

// Reads for the whole time given, whatever arrives, and returns early only when output and
// terminal are both closed.
void Process::drain(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (output_fd < 0 && terminal < 0)) return;
        read_some(left);
    }
}

bool Process::wait_for_raw_mode(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The controlling side reports the modes of the program's side.
        termios modes{};
        if (terminal >= 0 && tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == 0) return true;
        if (std::chrono::steady_clock::now() > deadline || terminal < 0) return false;
        read_some(10ms);
    }
}

bool Process::running() {
    if (status >= 0) return false;
    int raw = 0;
    // A child can be reaped only once, so the status is kept and later calls answer from it.
    if (waitpid(pid, &raw, WNOHANG) == pid) {
        status = decode(raw);
        return false;
    }
    return true;
}

int Process::finish(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            if (terminal >= 0) {
                const pid_t foreground = tcgetpgrp(terminal);
                if (foreground > 0) kill(-foreground, SIGKILL);
            }
            kill(pid, SIGKILL);
            int raw = 0;
            waitpid(pid, &raw, 0);
            // Beyond anything decode gives for an exit status, which ends at 255.
            status = 1000;  // did not end in time
            break;
        }
        read_some(10ms);
    }
    // Bytes may still lie in the pipes after the program's end; reading stops once 50 ms bring
    // nothing more.
    while (read_some(50ms)) {
    }
    return status;
}

// The shell makes the program the leader of the foreground group, so while it runs the group's
// number is its pid.
pid_t Process::program() const { return terminal >= 0 ? tcgetpgrp(terminal) : -1; }

Process::After Process::after() const {
    // The shell reports on the terminal, which is standard output unless that is a pipe.
    const std::string& where = terminal_output.empty() ? output : terminal_output;
    std::smatch m;
    After a;
    if (!std::regex_search(where, m, report_pattern)) return a;
    a.reported = true;
    a.status = std::stoi(m[1]);
    a.canonical = m[2] == "1";
    a.echo = m[3] == "1";
    a.left_over = m[4];
    return a;
}

// The pattern takes in the line break the shell put before its report, so the program's own text
// stays as written.
std::string Process::screen() const { return std::regex_replace(output, report_pattern, ""); }

namespace {

Finished run_once(std::string_view input, const Environment& environment, const Arguments& arguments,
                  const std::optional<Redirection>& output, Build build) {
    Process p = Process::piped(environment, arguments, output, build);
    p.send(input);
    p.close_input();
    // finish comes before the result is built because it gathers the rest of the output and
    // errors.
    const int status = p.finish(20s);
    return {p.output, status, p.error};
}

// Wine now and then fails to map its shared user data while it starts
// (about one start in a few thousand): it ends with status 1 and, its own
// messages being off, writes nothing. The program never ran; it always
// writes something before any end of its own.
bool runner_failed_to_start(const Finished& finished, Build build) {
    return build == Build::under_test && std::getenv("QUELVANE_TEST_RUNNER") != nullptr && finished.status == 1 && finished.output.empty() &&
           finished.error.empty();
}

Finished run_retried(std::string_view input, const Environment& environment, const Arguments& arguments,
                     const std::optional<Redirection>& output, Build build = Build::under_test) {
    Finished finished = run_once(input, environment, arguments, output, build);
    // At most four starts in all, each given the whole input again; the last result stands even if
    // it looks the same.
    for (int retry = 0; retry < 3 && runner_failed_to_start(finished, build); ++retry)
        finished = run_once(input, environment, arguments, output, build);
    return finished;
}

}  // namespace

Finished run(std::string_view input, const Environment& environment, const Arguments& arguments) {
    return run_retried(input, environment, arguments, std::nullopt);
}

Finished run_redirected(const Redirection& output, std::string_view input, const Environment& environment,
                        const Arguments& arguments) {
    return run_retried(input, environment, arguments, output);
}

std::string described(const Finished& finished) {
    return "status " + std::to_string(finished.status) + ", standard error \"" + finished.error + "\", " +
           std::to_string(finished.output.size()) + " bytes out, starting \"" + finished.output.substr(0, 120) + "\"";
}

Finished run_command(const Arguments& arguments, const Environment& environment) {
    return run("", environment, arguments);
}

Finished run_command(Build build, const Arguments& arguments, const Environment& environment) {
    return run_retried("", environment, arguments, std::nullopt, build);
}

}  // namespace test
