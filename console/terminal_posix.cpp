#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "console/charset_posix.h"
#include "console/echo.h"
#include "console/keys.h"
#include "console/output.h"
#include "console/replies.h"
#include "console/setting.h"
#include "console/source.h"
#include "console/terminal.h"

namespace quelvane::console {

namespace {

// The controlling terminal while its modes are changed, and the modes to
// give back on every way out.
int tty = -1;
termios saved;
volatile sig_atomic_t changed = 0;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restore_and_die(int signal_number) {
    if (changed) tcsetattr(tty, TCSANOW, &saved);
    ::signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Above the standard streams: with one of them closed, open would give the
// terminal its number, and what was meant for the stream would reach the
// terminal instead of failing.
bool open_tty() {
    if (tty >= 0) return true;
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || fd > STDERR_FILENO) {
        tty = fd;
    } else {
        tty = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(fd);
    }
    return tty >= 0;
}

// Single bytes as they arrive, without echo. Ctrl-C still ends the program;
// Ctrl-Z is only a key here, as a stopped program would leave the shell a
// terminal in this state.
bool enter_raw(int when) {
    if (tcgetattr(tty, &saved) != 0) return false;
    struct sigaction action{};
    action.sa_handler = restore_and_die;
    sigemptyset(&action.sa_mask);
    for (int s : ending_signals) sigaction(s, &action, nullptr);
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    changed = 1;
    if (tcsetattr(tty, when, &raw) == 0) return true;
    changed = 0;
    return false;
}

void leave_raw() {
    tcsetattr(tty, TCSANOW, &saved);
    changed = 0;
    for (int s : ending_signals) ::signal(s, SIG_DFL);
}

// Whether fd is the controlling terminal, the one /dev/tty opens.
bool is_controlling_terminal(int fd) { return isatty(fd) && tcgetsid(fd) == getsid(0); }

void put(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(tty, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

struct Position {
    int row, column;
};

// What the terminal sends while it is asked: its reports, and keys typed
// around them (kept in order).
class Listener {
public:
    // Where the terminal reports the cursor within the wait.
    std::optional<Position> next_report() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        for (;;) {
            while (next_ < received_) {
                if (take(buffer_[next_++])) return Position{reply_.row(), reply_.column()};
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{tty, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
            const ssize_t n = ::read(tty, buffer_, sizeof buffer_);
            if (n <= 0) break;
            received_ = static_cast<std::size_t>(n);
            next_ = 0;
        }
        keep(pending_, pending_length_);
        pending_length_ = 0;
        return std::nullopt;
    }

    // The keys typed, those read after the last report included.
    std::string_view typed() {
        keep(buffer_ + next_, received_ - next_);
        next_ = received_;
        return {typed_, typed_length_};
    }

private:
    void keep(const char* bytes, std::size_t length) {
        for (std::size_t i = 0; i < length && typed_length_ < sizeof typed_; ++i) typed_[typed_length_++] = bytes[i];
    }

    // True once byte completes a report.
    bool take(char byte) {
        if (pending_length_ == 0) {
            if (byte != '\x1b') {
                keep(&byte, 1);
                return false;
            }
            reply_ = Reply{};
        }
        pending_[pending_length_++] = byte;
        switch (reply_.take(byte)) {
            case Reply::Step::done:
                pending_length_ = 0;
                return true;
            case Reply::Step::more:
                if (pending_length_ < sizeof pending_) return false;
                [[fallthrough]];
            case Reply::Step::not_a_reply:
                // Typed after all; its last byte may start the report.
                keep(pending_, pending_length_ - 1);
                pending_length_ = 0;
                return take(byte);
        }
        return false;
    }

    char buffer_[64];
    std::size_t received_ = 0, next_ = 0;
    char typed_[Typed::capacity];
    std::size_t typed_length_ = 0;
    char pending_[16];  // a report so far
    std::size_t pending_length_ = 0;
    Reply reply_;
};

// Keys that came during the probe are edited and shown as the terminal's
// own line editing would have done, had it not been switched off.
LineEditing editing_of(const termios& modes) {
    LineEditing how;
    const bool canonical = (modes.c_lflag & ICANON) != 0;
    const auto code = [&](int index) { return canonical && modes.c_cc[index] != _POSIX_VDISABLE ? modes.c_cc[index] : -1; };
    how.erase = code(VERASE);
    how.kill = code(VKILL);
    how.echo = (modes.c_lflag & ECHO) != 0;
    how.erase_visibly = (modes.c_lflag & ECHOE) != 0;
    how.control_as_caret = (modes.c_lflag & ECHOCTL) != 0;
    how.newline_as_crlf = (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0;
#ifdef IUTF8
    how.utf8 = (modes.c_iflag & IUTF8) != 0;
#endif
    return how;
}

// Asks where the cursor is, draws a box-drawing character and asks again:
// two columns further means the terminal draws it wide. Then the cursor goes
// back and only what was drawn is erased, so the line keeps what it held.
bool terminal_draws_ambiguous_wide() {
    if (!enter_raw(TCSANOW)) return false;
    Listener listener;
    put("\x1b[6n");
    const std::optional<Position> start = listener.next_report();
    // The columns the character took, 0 while the terminal has not told.
    int drawn = 0;
    bool answered = false;
    if (start) {
        put("\xE2\x94\x80\x1b[6n");
        const std::optional<Position> end = listener.next_report();
        answered = end.has_value();
        if (end && end->row == start->row) drawn = end->column - start->column;
        char back[48];
        std::snprintf(back, sizeof back, "\x1b[%d;%dH\x1b[%dX", start->row, start->column, drawn > 0 ? drawn : 2);
        put(back);
    }
    const LineEditing how = editing_of(saved);
    leave_raw();
    if (is_controlling_terminal(STDIN_FILENO)) {
        const Typed typed = edit(listener.typed(), how);
        put(typed.shown());
        keep_as_input(typed.line());
        // A report that comes after the wait arrives among the answers.
        if (!answered) drop_replies_from_input();
    }
    return drawn == 2;
}

// A terminal that is dumb, or that nobody named, cannot answer.
bool terminal_can_answer() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// Unless the user says, a terminal on standard output is asked; anything
// else is taken as narrow.
bool ambiguous_drawn_wide() {
    if (const auto said = said_ambiguous_wide()) return *said;
    return terminal_can_answer() && open_tty() && is_controlling_terminal(STDOUT_FILENO) &&
           terminal_draws_ambiguous_wide();
}

// One key press: its first byte, then what follows it closely, as a key
// that sends several bytes sends them at once.
std::size_t read_burst(char* burst, std::size_t capacity) {
    ssize_t n;
    while ((n = ::read(tty, burst, 1)) < 0 && errno == EINTR) {
    }
    if (n <= 0) return 0;
    std::size_t length = 1;
    pollfd fd{tty, POLLIN, 0};
    while (length < capacity && poll(&fd, 1, 50) > 0) {
        const ssize_t more = ::read(tty, burst + length, capacity - length);
        if (more <= 0) break;
        length += static_cast<std::size_t>(more);
    }
    return length;
}

// The encoding from the locale; for UTF-8, whether ambiguous characters
// take a filler, asking the terminal when may_ask allows and nobody said.
void choose_mode(bool may_ask) {
    if (const auto locale = double_byte_locale()) {
        set_mode({locale->encoding, false});
        return;
    }
    const bool wide = may_ask ? ambiguous_drawn_wide() : said_ambiguous_wide().value_or(false);
    set_mode({Encoding::utf8, !wide});
}

}  // namespace

void start() { choose_mode(true); }

void start_quietly() { choose_mode(false); }

void use_bytes_as_they_are() {}

std::vector<std::string> arguments(int argc, char** argv) {
    // ASCII is ASCII in every locale, and the locale is not loaded for nothing.
    bool ascii = true;
    for (int i = 1; i < argc; ++i) ascii = ascii && is_ascii(argv[i]);
    const auto locale = ascii ? std::nullopt : double_byte_locale();
    // Whole, so that a file name turns back into the same bytes; a word not
    // of the locale's set stays as it is.
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
        words.push_back(locale ? converted(argv[i], "UTF-8", locale->codeset).value_or(argv[i]) : std::string(argv[i]));
    return words;
}

std::optional<std::string> in_locale(char32_t ch) {
    char utf8[4];
    return in_locale_charset({utf8, to_utf8(ch, utf8)});
}

void wait_for_key() {
    // Without a controlling terminal nobody is there to press it.
    if (!open_tty() || !enter_raw(TCSAFLUSH)) return;
    // A held key repeats as one long burst; this much is many seconds of it.
    char burst[4096];
    for (;;) {
        const std::size_t length = read_burst(burst, sizeof burst);
        if (length == 0 || produces_character({burst, length})) break;
    }
    // Nothing of the key is left for the shell.
    tcflush(tty, TCIFLUSH);
    leave_raw();
}

}  // namespace quelvane::console
