// The program in a terminal emulator that draws what it writes (tmux), read
// back from the emulator's screen: what a person sees, not the bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "encodings.h"
#include "process.h"

namespace {

using namespace std::chrono_literals;

std::string output_of(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// One tmux server of its own, with one window running a shell command.
class Emulator {
public:
    // A socket of each emulator's own: a server being killed may still hold the last one.
    explicit Emulator(const std::string& command)
        : socket_((std::filesystem::temp_directory_path() / (socket_prefix() + std::to_string(++made))).string()) {
        std::system((tmux() + " -f /dev/null new-session -d -x 100 -y 50 " + quoted(command)).c_str());
    }
    // The server leaves its socket behind when it is killed.
    ~Emulator() {
        std::system((tmux() + " kill-server 2>/dev/null").c_str());
        std::error_code ignored;
        std::filesystem::remove(socket_, ignored);
    }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // The sockets of this run's emulators start with it.
    static std::string socket_prefix() { return "quelvane-tmux-" + std::to_string(getpid()) + "-"; }
    const std::string& socket() const { return socket_; }

    std::string screen() const { return output_of(tmux() + " capture-pane -p"); }
    void keys(const std::string& keys) const { std::system((tmux() + " send-keys " + keys).c_str()); }

    bool shows(const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (screen().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // Presses key until the screen shows text: a key pressed before the
    // program waits for it is thrown away.
    bool press_until(const std::string& key, const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (screen().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            keys(key);
            std::this_thread::sleep_for(200ms);
        }
        return true;
    }

private:
    static std::string quoted(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    std::string tmux() const { return "tmux -S " + quoted(socket_); }

    static inline int made = 0;
    std::string socket_;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The characters of a screen line by the column they start in.
std::map<int, std::string> cells(const std::string& line) {
    std::map<int, std::string> at;
    int column = 0;
    for (size_t i = 0; i < line.size();) {
        size_t length = 1;
        while (i + length < line.size() && (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80) ++length;
        const std::string ch = line.substr(i, length);
        at[column] = ch;
        column += test::columns(ch, 1);
        i += length;
    }
    return at;
}

std::string cell(const std::vector<std::map<int, std::string>>& rows, size_t row, int column) {
    if (row >= rows.size()) return " ";
    const auto it = rows[row].find(column);
    return it == rows[row].end() ? " " : it->second;
}

bool is_stroke(const std::string& ch) {
    for (const char* s : {"┌", "┐", "┬", "┴", "┤", "│", "≡"})
        if (ch == s) return true;
    return false;
}

// Every vertical stroke of the drawing meets another one exactly above or
// below it: brackets, junctions, the amplifiers' backs, the ground strokes.
// A junction that a shunt element hangs from has the element's value below
// it, and the element's stroke under that.
void expect_strokes_joined(const std::vector<std::string>& drawing, const std::string& design) {
    std::vector<std::map<int, std::string>> rows;
    for (const std::string& line : drawing) rows.push_back(cells(line));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const auto& [column, ch] : rows[r]) {
            const std::string where = design + ": " + ch + " in row " + std::to_string(r + 1) + ", column " +
                                      std::to_string(column);
            const std::string above = r > 0 ? cell(rows, r - 1, column) : " ";
            const std::string below = cell(rows, r + 1, column);
            if (ch == "┌" || ch == "┐" || ch == "┤") {
                EXPECT_EQ(below, "│") << where;
            }
            if (ch == "┬") {
                EXPECT_TRUE(below == "│" || cell(rows, r + 2, column) == "│") << where;
            }
            if (ch == "┴" || ch == "┤" || ch == "≡") {
                EXPECT_EQ(above, "│") << where;
            }
            if (ch == "│") {
                EXPECT_TRUE(is_stroke(above) || is_stroke(below)) << where << ", alone";
            }
        }
    }
}

struct Design {
    const char* answers;
    int order;
};

TEST(Emulator, TheDrawingStandsOnItsJunctionsAndTheLineKeepsItsText) {
    REQUIRE_COMMAND("tmux", "tmux");
    for (const Design d : {Design{"1 1 7 1 10", 7}, Design{"3 2 9 2 2.2 4.7", 9}, Design{"1 2 4 1 10", 4},
                           Design{"2 1 3 1 10", 3}}) {
        // Answers from a pipe, the screen and the key on the terminal,
        // after text the line already holds.
        const Emulator tmux("printf 'note: '; printf '" + std::string(d.answers) +
                            "\\n' | env LC_ALL=C.UTF-8 " + test::binary() + "; echo; echo END; sleep 60");
        // The key only once the report is out: typed earlier, the terminal
        // itself would echo it.
        ASSERT_TRUE(tmux.shows("≡")) << d.answers << "\n" << tmux.screen();
        ASSERT_TRUE(tmux.press_until("q", "END")) << d.answers << "\n" << tmux.screen();
        const std::vector<std::string> lines = lines_of(tmux.screen());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "note:              ****  Quelvane  ****") << d.answers;
        size_t first = 0;
        while (first < lines.size() && lines[first].find("┌") == std::string::npos) ++first;
        ASSERT_LE(first + 6, lines.size()) << d.answers;
        expect_strokes_joined({lines.begin() + static_cast<long>(first), lines.begin() + static_cast<long>(first) + 6},
                              d.answers);
    }
}

// The sockets in this run's name, in the temporary directory.
std::vector<std::string> sockets_left() {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (entry.path().filename().string().starts_with(Emulator::socket_prefix())) left.push_back(entry.path());
    return left;
}

TEST(Emulator, LeavesNoSocketBehind) {
    REQUIRE_COMMAND("tmux", "tmux");
    {
        const Emulator tmux("sleep 60");
        ASSERT_TRUE(std::filesystem::exists(tmux.socket())) << tmux.socket();
    }
    EXPECT_EQ(sockets_left(), std::vector<std::string>{});
}

}  // namespace
