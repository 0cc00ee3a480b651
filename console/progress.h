// How far a long run has come, on standard error while it works: only when
// standard error is a terminal, and only once the work has taken a second,
// so that pipes, files and short runs see nothing of it.
#pragma once

#include <chrono>

namespace quelvane::console {

class Progress {
public:
    Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // The line goes, so that what follows starts at the left.
    ~Progress();

    // fraction is 0 to 1; the line changes a few times a second at most.
    void show(double fraction);

private:
    bool terminal_;
    std::chrono::steady_clock::time_point start_, last_;
    bool shown_ = false;
    int percent_ = -1;  // the one on the line
};

}  // namespace quelvane::console
