/*
 * Keeps one percentage line on standard error, redrawn in place by starting each time with a
 * carriage return. The constructor notes the start time and whether there is a terminal, show
 * decides whether a redraw is due, and the destructor blanks the line if one was drawn.
 */
#include "console/progress.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#define QUELVANE_ISATTY _isatty
#define QUELVANE_FILENO _fileno
#else
#include <unistd.h>
#define QUELVANE_ISATTY isatty
#define QUELVANE_FILENO fileno
#endif

namespace quelvane::console {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto first_after = std::chrono::seconds(1);
constexpr auto between = std::chrono::milliseconds(250);

// Written at once, past any buffering of the program's own messages.
void put(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

Progress::Progress()
    : terminal_(QUELVANE_ISATTY(QUELVANE_FILENO(stderr)) != 0), start_(Clock::now()), last_(start_) {}

Progress::~Progress() {
    // The blanks cover the longest line, the 20 columns of "quelvane: 100 % done".
    if (shown_) put("\r                        \r");
}

void Progress::show(double fraction) {
    if (!terminal_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < first_after || (shown_ && now - last_ < between)) return;
    const int percent = fraction <= 0 ? 0 : fraction >= 1 ? 100 : static_cast<int>(fraction * 100);
    // Returns before last_ is set, so an unchanged percentage does not delay the next change.
    if (percent == percent_) return;
    last_ = now;
    shown_ = true;
    percent_ = percent;
    put("\rquelvane: " + std::to_string(percent) + " % done");
}

}  // namespace quelvane::console
