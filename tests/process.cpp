#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace test {

namespace {

[[noreturn]] void exec_program(const Environment& environment) {
    std::vector<char*> env;
    for (const std::string& variable : environment) env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    const std::string path = binary();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    execve(path.c_str(), argv, env.data());
    _exit(127);
}

// A program that stops reading must not end the tests that feed it.
const bool sigpipe_ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;

int decode(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

std::string binary() { return QUELVANE_BINARY; }

Process Process::piped(const Environment& environment) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    Process p;
    p.pid = fork();
    if (p.pid == 0) {
        setsid();
        dup2(in[0], 0);
        dup2(out[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        for (int fd : {in[0], in[1], out[0], out[1], null}) close(fd);
        exec_program(environment);
    }
    close(in[0]);
    close(out[1]);
    p.input = in[1];
    p.output_fd = out[0];
    fcntl(p.input, F_SETFL, O_NONBLOCK);
    return p;
}

Process Process::on_terminal(const Environment& environment, bool stdin_from_pipe) {
    int in[2] = {-1, -1};
    if (stdin_from_pipe && pipe(in) != 0) throw std::runtime_error("pipe");
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    Process p;
    p.pid = forkpty(&p.terminal, nullptr, nullptr, &size);
    if (p.pid == 0) {
        if (stdin_from_pipe) {
            dup2(in[0], 0);
            close(in[0]);
            close(in[1]);
        }
        exec_program(environment);
    }
    if (stdin_from_pipe) {
        close(in[0]);
        p.input = in[1];
    }
    p.output_fd = p.terminal;
    return p;
}

Process::Process(Process&& other) noexcept
    : output(std::move(other.output)), terminal(other.terminal), pid(other.pid), input(other.input),
      output_fd(other.output_fd), status(other.status) {
    other.pid = -1;
    other.input = other.output_fd = other.terminal = -1;
}

Process::~Process() {
    if (pid > 0 && status < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (input >= 0) close(input);
    if (output_fd >= 0) close(output_fd);
}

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

bool Process::read_some(std::chrono::milliseconds timeout) {
    if (output_fd < 0) return false;
    pollfd fd{output_fd, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buffer[65536];
    const ssize_t n = read(output_fd, buffer, sizeof buffer);
    if (n <= 0) {
        close(output_fd);
        if (output_fd == terminal) terminal = -1;
        output_fd = -1;
        return false;
    }
    output.append(buffer, static_cast<size_t>(n));
    return true;
}

bool Process::wait_for(std::string_view text, std::chrono::milliseconds timeout, size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output.find(text, from) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || output_fd < 0) return false;
        read_some(left);
    }
    return true;
}

void Process::drain(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || output_fd < 0) return;
        read_some(left);
    }
}

bool Process::running() {
    if (status >= 0) return false;
    int raw = 0;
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
            kill(pid, SIGKILL);
            int raw = 0;
            waitpid(pid, &raw, 0);
            status = 1000;  // did not end in time
            break;
        }
        read_some(10ms);
    }
    while (read_some(50ms)) {
    }
    return status;
}

Finished run(std::string_view input, const Environment& environment) {
    Process p = Process::piped(environment);
    p.send(input);
    p.close_input();
    const int status = p.finish(20s);
    return {p.output, status};
}

}  // namespace test
