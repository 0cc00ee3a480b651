#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <string_view>

#include "console/output.h"
#include "console/replies.h"
#include "console/setting.h"
#include "console/source.h"
#include "console/terminal.h"

namespace quelvane::console {

namespace {

// Character sets of the Shift_JIS family, upper case without - and _.
constexpr std::string_view shift_jis_family[] = {"WINDOWS31J", "CP932",        "MSKANJI",    "SHIFTJIS",
                                                 "SJIS",       "SHIFTJISX0213", "CSSHIFTJIS", "CSWINDOWS31J",
                                                 "MS932",      "IBM943",        "IBM932"};

bool is_shift_jis(const char* codeset) {
    char name[32];
    std::size_t length = 0;
    for (const char* c = codeset; *c != '\0' && length < sizeof name; ++c) {
        if (*c == '-' || *c == '_') continue;
        name[length++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    for (std::string_view member : shift_jis_family)
        if (member == std::string_view(name, length)) return true;
    return false;
}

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

bool open_tty() {
    if (tty < 0) tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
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

// What the terminal sends while it is asked: its report, and keys typed
// before the report arrives (kept in order).
struct Answer {
    char typed[256];
    std::size_t typed_length = 0;
    char pending[16];  // a report so far
    std::size_t pending_length = 0;
    Reply reply;

    void keep(const char* bytes, std::size_t length) {
        for (std::size_t i = 0; i < length && typed_length < sizeof typed; ++i) typed[typed_length++] = bytes[i];
    }

    // True once byte completes the report.
    bool take(char byte) {
        if (pending_length == 0) {
            if (byte != '\x1b') {
                keep(&byte, 1);
                return false;
            }
            reply = Reply{};
        }
        pending[pending_length++] = byte;
        switch (reply.take(byte)) {
            case Reply::Step::done:
                return true;
            case Reply::Step::more:
                if (pending_length < sizeof pending) return false;
                [[fallthrough]];
            case Reply::Step::not_a_reply:
                // Typed after all; its last byte may start the report.
                keep(pending, pending_length - 1);
                pending_length = 0;
                return take(byte);
        }
        return false;
    }
};

// The column the terminal reports within the time, or 0.
int reported_column(std::chrono::milliseconds wait, Answer& answer) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{tty, POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
        char received[64];
        const ssize_t n = ::read(tty, received, sizeof received);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (answer.take(received[i])) {
                answer.keep(received + i + 1, static_cast<std::size_t>(n - i - 1));
                return answer.reply.column();
            }
        }
    }
    answer.keep(answer.pending, answer.pending_length);
    return 0;
}

// Writes a box-drawing character at the start of a line and asks where the
// cursor went: column 3 means the terminal draws it two columns wide.
bool terminal_draws_ambiguous_wide() {
    if (!enter_raw(TCSANOW)) return false;
    put("\r\xE2\x94\x80\x1b[6n");
    static Answer answer;
    const int column = reported_column(std::chrono::milliseconds(300), answer);
    put("\r\x1b[K");
    leave_raw();
    if (is_controlling_terminal(STDIN_FILENO)) {
        keep_as_input({answer.typed, answer.typed_length});
        // A report that comes after the wait arrives among the answers.
        if (column == 0) drop_replies_from_input();
    }
    return column == 3;
}

// Unless the user says, a terminal on standard output is asked; anything
// else is taken as narrow.
bool ambiguous_drawn_wide() {
    if (const auto said = said_ambiguous_wide()) return *said;
    return open_tty() && is_controlling_terminal(STDOUT_FILENO) && terminal_draws_ambiguous_wide();
}

}  // namespace

void start() {
    std::setlocale(LC_ALL, "");
    if (is_shift_jis(nl_langinfo(CODESET))) {
        set_mode({Encoding::cp932, false});
        return;
    }
    set_mode({Encoding::utf8, !ambiguous_drawn_wide()});
}

void wait_for_key() {
    // Without a controlling terminal nobody is there to press it.
    if (!open_tty() || !enter_raw(TCSAFLUSH)) return;
    char byte;
    while (::read(tty, &byte, 1) < 0 && errno == EINTR) {
    }
    // The rest of a key that sends several bytes, so none reaches the shell.
    pollfd fd{tty, POLLIN, 0};
    char rest[64];
    while (poll(&fd, 1, 50) > 0 && ::read(tty, rest, sizeof rest) > 0) {
    }
    tcflush(tty, TCIFLUSH);
    leave_raw();
}

}  // namespace quelvane::console
